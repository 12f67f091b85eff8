// Times whole processes: each program is started again and again, interleaved with the reference
// so that the machine's drift touches all alike, and timed from fork to exit. The programs end
// themselves at the measured point through the firstshown plugin (exit code 42); the wall time
// and the peak resident memory (wait4's ru_maxrss, as /usr/bin/time -v reports it) of each run
// are kept, and the medians printed as rows of the benchmark table, each against the reference.
//
//   bench_startup --header      prints the table's header line
//   bench_startup [--runs N] [--serve FILE] [--port P] [--update-answer TEXT] [--update-log LOG]
//                 [--reached CODE] [--tree-memory] --measure TEXT --time-goal X --memory-goal Y
//                 ref=COMMAND name=COMMAND...
//   bench_startup --serve FILE [--port P] [--update-answer TEXT] [--update-log LOG]
//                 serves alone until ended
//
// --serve answers every HTTP request on 127.0.0.1:P with FILE, for the runs that load a page;
// with --update-answer, a request of an update address (/nic/update) gets TEXT instead, and
// --update-log keeps the head of the last such request in LOG (the request line and headers),
// so that another client can send the very same.
// --reached names the exit code that means the measured point was reached, for programs that
// end by themselves (0 for `Ostrand --update`). --tree-memory takes the peak of the whole
// process tree instead of the largest process's: the sum of the resident memory of the program
// and all its descendants, sampled every 5 ms.

#include "table.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned kTimeoutSeconds = 60;

// The exit code that means the measured point was reached, and whether the peak memory is that
// of the whole process tree.
int reachedCode = 42;
bool treeMemory = false;

struct Subject {
    std::string name;
    std::vector<std::string> command;
    std::vector<double> milliseconds;
    std::vector<double> megabytes;
    int failures = 0;
};

std::vector<std::string> split(const std::string &command)
{
    std::istringstream in(command);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// The resident memory, in kilobytes, of `root` and every process below it now.
long treeKilobytes(pid_t root)
{
    std::map<pid_t, std::pair<pid_t, long>> processes; // pid: parent, resident pages
    DIR *proc = opendir("/proc");
    if (!proc)
        return 0;
    while (const dirent *entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // The fields after the name, which may hold blanks and brackets of its own.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        pid_t parent = 0;
        long pages = 0;
        for (int i = 3; fields >> field && i <= 24; ++i) {
            if (i == 4)
                parent = std::atoi(field.c_str());
            if (i == 24)
                pages = std::atol(field.c_str());
        }
        processes[pid] = {parent, pages};
    }
    closedir(proc);
    long kilobytes = 0;
    for (const auto &[pid, process] : processes) {
        for (pid_t up = pid; up > 1; up = processes.count(up) ? processes[up].first : 0) {
            if (up == root) {
                kilobytes += process.second * (sysconf(_SC_PAGESIZE) / 1024);
                break;
            }
        }
    }
    return kilobytes;
}

// One run; false when the program did not reach the measured point.
bool runOnce(Subject &subject)
{
    std::vector<char *> argv;
    for (std::string &word : subject.command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // A program that never reaches the point is ended by the alarm, which exec keeps. What
        // the programs print would only slow them down here; run one by hand to read it.
        alarm(kTimeoutSeconds);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    long treePeak = 0;
    if (treeMemory) {
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            treePeak = std::max(treePeak, treeKilobytes(pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        wait4(pid, &status, 0, &usage);
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != reachedCode)
        return false;
    subject.milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    subject.megabytes.push_back(std::max(treePeak, long(usage.ru_maxrss)) / 1024.0);
    return true;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string httpAnswer(const std::string &type, const std::string &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

void serve(int listener, const std::string &page, const std::string &updateAnswer, const std::string &updateLog)
{
    const std::string pageAnswer = httpAnswer("text/html; charset=gbk", page);
    const std::string nicAnswer = httpAnswer("text/plain", updateAnswer);
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        char request[4096];
        std::string received;
        while (received.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = read(client, request, sizeof request);
            if (n <= 0)
                break;
            received.append(request, size_t(n));
        }
        const bool update = !updateAnswer.empty() && received.find(" /nic/update") != std::string::npos;
        if (update && !updateLog.empty())
            std::ofstream(updateLog, std::ios::binary | std::ios::trunc) << received.substr(0, received.find("\r\n\r\n"));
        const std::string &answer = update ? nicAnswer : pageAnswer;
        for (size_t sent = 0; sent < answer.size();) {
            const ssize_t n = write(client, answer.data() + sent, answer.size() - sent);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        close(client);
    }
}

bool startServer(const std::string &file, int port, const std::string &updateAnswer, const std::string &updateLog)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 16) != 0) {
        std::perror("bench_startup: loopback server");
        return false;
    }
    std::thread(serve, listener, std::move(page), updateAnswer, updateLog).detach();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 15;
    int port = 8123;
    std::string page;
    std::string updateAnswer;
    std::string updateLog;
    std::string measure = "start-up";
    std::string timeGoal = "-";
    std::string memoryGoal = "-";
    std::vector<Subject> subjects;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--header") {
            bench::printHeader();
            return 0;
        }
        if (arg == "--runs" && hasValue)
            runs = std::atoi(argv[++i]);
        else if (arg == "--serve" && hasValue)
            page = argv[++i];
        else if (arg == "--port" && hasValue)
            port = std::atoi(argv[++i]);
        else if (arg == "--update-answer" && hasValue)
            updateAnswer = argv[++i];
        else if (arg == "--update-log" && hasValue)
            updateLog = argv[++i];
        else if (arg == "--reached" && hasValue)
            reachedCode = std::atoi(argv[++i]);
        else if (arg == "--tree-memory")
            treeMemory = true;
        else if (arg == "--measure" && hasValue)
            measure = argv[++i];
        else if (arg == "--time-goal" && hasValue)
            timeGoal = argv[++i];
        else if (arg == "--memory-goal" && hasValue)
            memoryGoal = argv[++i];
        else if (const size_t eq = arg.find('='); eq != std::string::npos && eq > 0)
            subjects.push_back({arg.substr(0, eq), split(arg.substr(eq + 1)), {}, {}, 0});
        else {
            std::fprintf(stderr, "bench_startup: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    if (subjects.empty() && !page.empty()) {
        if (!startServer(page, port, updateAnswer, updateLog))
            return 1;
        for (;;)
            pause();
    }
    if (subjects.size() < 2 || runs < 1) {
        std::fprintf(stderr, "usage: bench_startup [--runs N] [--serve FILE] [--port P] [--update-answer TEXT] "
                             "[--update-log LOG] [--reached CODE] [--tree-memory] --measure TEXT [--time-goal X] "
                             "[--memory-goal Y] ref=COMMAND name=COMMAND...\n");
        return 2;
    }
    if (!page.empty() && !startServer(page, port, updateAnswer, updateLog))
        return 1;

    // One warm-up round fills the page cache for all alike; it is not counted.
    for (Subject &subject : subjects) {
        if (!runOnce(subject)) {
            std::fprintf(stderr, "bench_startup: %s did not reach the measured point; run it by hand to see why\n",
                         subject.name.c_str());
            return 1;
        }
        subject.milliseconds.clear();
        subject.megabytes.clear();
    }
    for (int run = 0; run < runs; ++run) {
        for (Subject &subject : subjects) {
            if (!runOnce(subject))
                ++subject.failures;
        }
    }

    const Subject &reference = subjects.front();
    const double referenceTime = median(reference.milliseconds);
    const double referenceMemory = median(reference.megabytes);
    for (size_t i = 1; i < subjects.size(); ++i) {
        const Subject &subject = subjects[i];
        bench::printRow(measure + ", time", subject.name, median(subject.milliseconds), referenceTime, "ms",
                        timeGoal);
        bench::printRow(measure + ", peak memory", subject.name, median(subject.megabytes), referenceMemory, "MB",
                        memoryGoal);
        if (subject.failures)
            std::printf("  (%s: %d of %d runs did not reach the point and are left out)\n", subject.name.c_str(),
                        subject.failures, runs);
    }
    if (reference.failures)
        std::printf("  (reference: %d of %d runs did not reach the point and are left out)\n", reference.failures, runs);
    return 0;
}
