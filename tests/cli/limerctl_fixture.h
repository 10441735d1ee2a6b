// The built limerctl run end to end in a directory of its own, with no
// settings of the user's: its exit status, what it printed and the files it
// left.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace limerctl_test {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
    std::string all() const { return out + err; }
};

inline std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The lines of a text, without their ends (CRLF from Windows' standard output).
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

#if defined(_WIN32)
// limerctl.exe lies beside this test program in the build's bin folder.
inline fs::path LimerctlExe()
{
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(std::wstring(self, n)).parent_path() / "limerctl.exe";
}
#endif

class Limerctl : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(_WIN32)
        // No settings of the user's: the tests run in Wine's own prefix.
        dir_ = fs::temp_directory_path() / ("limerctl-test-" + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(dir_);
        ASSERT_TRUE(fs::create_directories(dir_));
#else
        char pattern[] = "/tmp/limerctl-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "config");  // no settings of the user's
#endif
    }
    void TearDown() override { fs::remove_all(dir_); }

#if defined(_WIN32)
    Outcome run(const std::string& args)
    {
        // cmd.exe: its exit status is the program's.
        const std::wstring cmd = L"cd /d \"" + dir_.wstring() + L"\" && \"" + LimerctlExe().wstring() + L"\" "
                                 + fs::path(std::u8string(args.begin(), args.end())).wstring() + L" >out.txt 2>err.txt";
        Outcome r;
        // -1: cmd.exe itself did not start (Wine under load sometimes cannot
        // spawn it); limerctl never ran, so it is started again. Outputs of
        // the run before go first, so that a run that never wrote cannot
        // pass for one.
        for (int attempt = 0; attempt < 3 && r.status == -1; ++attempt) {
            fs::remove(dir_ / "out.txt");
            fs::remove(dir_ / "err.txt");
            r.status = ::_wsystem(cmd.c_str());
        }
        r.out = ReadFile(dir_ / "out.txt");
        r.err = ReadFile(dir_ / "err.txt");
        return r;
    }
#else
    // The shell line for limerctl with args, its environment set.
    std::string line(const std::string& args) const
    {
        return "XDG_CONFIG_HOME='" + (dir_ / "config").string() + "' exec " + LIMERCTL_PATH + " " + args;
    }
    Outcome collect(int rc)
    {
        Outcome r;
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : WIFSIGNALED(rc) ? 128 + WTERMSIG(rc) : -1;
        r.out = ReadFile(dir_ / "out.txt");
        r.err = ReadFile(dir_ / "err.txt");
        return r;
    }
    Outcome run(const std::string& args)
    {
        return collect(std::system(("cd '" + dir_.string() + "' && " + line(args) + " >out.txt 2>err.txt").c_str()));
    }

    // As on a disk with 512 bytes left for each file limerctl writes
    // (ulimit -f 1; SIGXFSZ ignored, so a write past it fails as on a full
    // disk). Standard error goes through a pipe, which has no such limit.
    Outcome runOnAlmostFullDisk(const std::string& args)
    {
        const std::string cmd = "cd '" + dir_.string() + "' && ( trap '' XFSZ; ulimit -f 1; ( " + line(args)
                                + " >out.txt ); echo $? >status.txt ) 2>&1 | cat >err.txt";
        std::system(cmd.c_str());
        Outcome r = collect(0);
        r.status = std::atoi(read("status.txt").c_str());
        return r;
    }

    // limerctl started and left running; the status comes from finish().
    pid_t start(const std::string& args)
    {
        const std::string cmd = "cd '" + dir_.string() + "' && " + line(args) + " >out.txt 2>err.txt";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    Outcome finish(pid_t pid)
    {
        int rc = 0;
        ::waitpid(pid, &rc, 0);
        return collect(rc);
    }
    // Waits until the file holds the text, at most a few seconds.
    bool waitFor(const std::string& name, const std::string& text)
    {
        for (int i = 0; i < 1000; ++i) {
            if (read(name).find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
#endif

    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / fs::path(std::u8string(name.begin(), name.end())), std::ios::binary) << text;
    }
    std::string read(const std::string& name) { return ReadFile(dir_ / name); }
    fs::path path(const std::string& name) { return dir_ / name; }

    // A good profile read from a simulated instrument, with its password.
    std::string goodProfile()
    {
        const Outcome r = run("read --simulate --with-password -o good.toml");
        EXPECT_EQ(r.status, 0) << r.all();
        return read("good.toml");
    }

    fs::path dir_;
};

}  // namespace limerctl_test
