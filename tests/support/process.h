#pragma once
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace zelk::test {

struct ProcessResult {
    int exit_code = -1;
    std::string out;
    std::string err;
    long peak_rss_kb = 0;  // the child's largest resident set
};

// Runs a program to its end with extra environment variables, capturing both outputs. Its
// standard input is `stdin_file` when given, else empty.
ProcessResult run_process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
                          const std::string& stdin_file = {});

// Starts a program with extra environment variables (its outputs dropped), kills it after `delay`
// unless it ended first; true when the kill ended it.
bool run_killed_after(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                      const std::string& stdin_file, std::chrono::microseconds delay);

// zelk-cli --data-dir DIR invoke NAME PAYLOAD
ProcessResult run_cli_invoke(const std::string& data_dir, const std::string& name, const std::string& payload,
                             const std::map<std::string, std::string>& env = {});

}  // namespace zelk::test
