#include "stores/CsvTable.h"

#include "stores/GatewayIo.h"

#include <sstream>

namespace korzgw
{

namespace
{

std::vector<std::string> splitLine(const std::string &line)
{
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    return cells;
}

} // namespace

bool CsvTable::loadFile(const std::string &path, std::string &error)
{
    std::string text;
    return readFileBytes(path, text, error) && parseFile(path, text, error);
}

bool CsvTable::parseFile(const std::string &path, const std::string &text, std::string &error)
{
    parse(text);
    if (header_.empty()) {
        error = path + " has no header line";
        return false;
    }
    return true;
}

void CsvTable::parse(const std::string &text)
{
    header_.clear();
    rows_.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (header_.empty())
            header_ = splitLine(line);
        else
            rows_.push_back(splitLine(line));
    }
}

int CsvTable::column(const std::string &name) const
{
    for (size_t i = 0; i < header_.size(); ++i) {
        if (header_[i] == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::string CsvTable::cell(size_t row, const std::string &name) const
{
    int c = column(name);
    if (c < 0 || row >= rows_.size() || static_cast<size_t>(c) >= rows_[row].size())
        return std::string();
    return rows_[row][static_cast<size_t>(c)];
}

} // namespace korzgw
