#pragma once
// The record layouts of data/layouts as tests read them: per message name its
// fields (name, first and last offset from 0 at the SystemID) with the header
// rows of "*", the fields of one group item from items.csv (offsets from
// 0 at the item's first byte), and the lines of the files korzgw writes from
// filelines.csv (offsets from 0 at the line's first byte; "<code>.item" one
// item of the line).
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace layout_files
{

struct Field {
    std::string name;
    std::string tag;
    int first = 0;
    int last = 0;
};

using Section = std::vector<Field>;

struct Layouts {
    Section header;                       // the "*" rows
    std::map<std::string, Section> fixed; // msgName -> its own fields
    std::map<std::string, Section> items; // msgName -> the fields of one item
    std::map<std::string, Section> lines; // file code (or "<code>.item") -> its fields
    std::vector<std::string> problems;    // lines that are no layout row

    const Field *find(const std::string &msgName, const std::string &field) const
    {
        for (const Field &f : header)
            if (f.name == field)
                return &f;
        return findIn(fixed, msgName, field);
    }
    const Field *findItem(const std::string &msgName, const std::string &field) const
    {
        return findIn(items, msgName, field);
    }
    const Field *findLine(const std::string &code, const std::string &field) const
    {
        return findIn(lines, code, field);
    }
    bool has(const std::string &msgName) const { return fixed.count(msgName) > 0; }
    // The host record's fixed length: the last byte of its layout, the
    // SystemID's two bytes not counted.
    int length(const std::string &msgName) const
    {
        int last = 0;
        for (const Field &f : header)
            last = std::max(last, f.last);
        auto it = fixed.find(msgName);
        if (it != fixed.end())
            for (const Field &f : it->second)
                last = std::max(last, f.last);
        return last - 1;
    }

  private:
    static const Field *findIn(const std::map<std::string, Section> &m, const std::string &msgName,
                               const std::string &field)
    {
        auto it = m.find(msgName);
        if (it == m.end())
            return nullptr;
        for (const Field &f : it->second)
            if (f.name == field)
                return &f;
        return nullptr;
    }
};

inline std::vector<std::vector<std::string>> csvRows(const std::string &path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ','))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

inline bool toInt(const std::string &text, int &out)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoi(text);
    return true;
}

// Every layout file of dir (tags.csv aside; items.csv as the group items,
// filelines.csv as the file lines).
inline Layouts load(const std::string &dir)
{
    Layouts l;
    std::vector<std::string> files;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".csv" && name != "tags.csv")
                files.push_back(name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    for (const std::string &file : files) {
        const bool items = file == "items.csv";
        const bool lines = file == "filelines.csv";
        for (const auto &row : csvRows(dir + "/" + file)) {
            if (row.size() == 1) {
                l.fixed[row[0]];
                continue;
            }
            Field f;
            if (row.size() != 5 || !toInt(row[3], f.first) || !toInt(row[4], f.last)) {
                l.problems.push_back(file + ": " + (row.empty() ? std::string() : row[0]));
                continue;
            }
            f.name = row[1];
            f.tag = row[2];
            if (items)
                l.items[row[0]].push_back(f);
            else if (lines)
                l.lines[row[0]].push_back(f);
            else if (row[0] == "*")
                l.header.push_back(f);
            else
                l.fixed[row[0]].push_back(f);
        }
    }
    return l;
}

} // namespace layout_files
