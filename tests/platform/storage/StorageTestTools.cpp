/*
 * Runs outside programs for the storage tests and captures what they print. Python and
 * HavePythonModule build an argument list and hand it to Run, which gives nullopt for a failed
 * program.
 */
#include "StorageTestTools.h"

#include <sys/wait.h>
#include <unistd.h>

namespace storagetest {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::optional<std::string> Run(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        // execv needs the closing null and returns only on failure; exit code 127 then makes the
        // parent return nullopt.
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // Output is drained before waitpid, since a child blocked on a full pipe would never exit. The
    // read ends only once every write end is closed, the parent's included.
    std::string out;
    char buf[4096];
    ssize_t got;
    while ((got = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

bool HavePythonModule(const std::string& module) {
    return ::access("/usr/bin/python3", X_OK) == 0 &&
           Run({"/usr/bin/python3", "-c", "import " + module}).has_value();
}

bool HaveGsfTool() {
    return ::access("/usr/bin/gsf", X_OK) == 0;
}

std::optional<std::string> Python(const std::string& code, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/python3", "-c", code};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

}  // namespace storagetest
