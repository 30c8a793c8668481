#pragma once
// A program run to its end in a folder, its output kept: how the bench tests
// run a bench, the stub bench and the smoke step.
#include "TestFiles.h"
#include "UtTestSupport.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <sstream>
#include <string>

namespace benchtest
{

struct Ran {
    int status = -1; // the exit status; 128 + N after signal N
    std::string output;

    // The last verdict line up to its counts ("bench verdict: passed"), or
    // "" when it printed none.
    std::string verdict() const
    {
        const std::string mark = "bench verdict: ";
        std::string last;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, mark.size(), mark) == 0)
                last = line;
        return last.substr(0, last.find(" ("));
    }
};

// Runs the shell command line (settings of the environment may come first,
// "A=1 B=2 program ...") in the folder, standard output and error together.
inline Ran run(const std::string &line, const std::string &dir)
{
    const std::string log = dir + "/run.log";
    const int rc = std::system(("cd '" + dir + "' && " + line + " >'" + log + "' 2>&1").c_str());
    Ran r;
    r.status = rc != -1 && WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
    r.output = korztest::readFileBytes(log);
    return r;
}

} // namespace benchtest
