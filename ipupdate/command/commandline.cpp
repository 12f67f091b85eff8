/*
 * Turns the process arguments into a CommandLine and runs it. parseCommandLine checks the
 * arguments in a fixed order: parse errors, help, version, stray arguments, both modes, no mode,
 * and then the two number options. The first check that fails returns with the action still
 * Refused and the reason in text. runCommandLine writes help and version to standard output and
 * exits 0. It writes refusals to standard error with UpdateCannotStart, and hands Update or Watch
 * to runUpdate or runWatch with the program's places and the system socket layer.
 */
#include "ipupdate/command/commandline.h"

#include "ipupdate/command/rootcheck.h"
#include "ipupdate/command/watchcommand.h"

#include "common/credits.h"
#include "ipupdate/network/socketlayer.h"

#include <QCommandLineParser>

#include <optional>

namespace ipupdate {
namespace {

// Upper bounds for --timeout in seconds (one hour) and --max-age in days; numberUpTo refuses any
// value above them.
constexpr int longestTimeout = 3600;
constexpr int longestMaxAge = 3650;

// An argument quoted in a message: a long one is cut, so a stray paste does not flood the log.
QString quoted(const QString &argument)
{
    constexpr qsizetype longest = 60;
    if (argument.size() <= longest)
        return argument;
    // Example: a 100-character argument keeps 59 characters plus the ellipsis, 60 in all. If the
    // last kept character (index 58) is a high surrogate, the cut moves back by one, so no lone
    // half of a pair stands before the ellipsis.
    qsizetype cut = longest - 1;
    if (argument.at(cut - 1).isHighSurrogate())
        --cut;
    return argument.left(cut) + QChar(0x2026);
}

// The whole number in 1..`largest` that `text` is, if it is one.
std::optional<int> numberUpTo(const QString &text, int largest)
{
    // toInt reports failure for text that is not a whole number, such as "1.5", "abc" or empty
    // text; the range check then refuses "0", negatives and, for --timeout, "3601".
    bool number = false;
    const int value = text.toInt(&number);
    if (!number || value < 1 || value > largest)
        return std::nullopt;
    return value;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "动态域名更新。不带参数启动时打开窗口；带 --update 时不开窗口，把本机地址提交给提供商，"
        "供定时器使用；带 --watch 时一直运行，本机地址一变就提交。\n"
        "退出码：0 已经更新或不必更新，1 没有更新成功，2 无法开始（没有设置、套接字检查失败、"
        "没有地址、参数不对）。"));
    const QCommandLineOption update(QStringLiteral("update"),
                                    QStringLiteral("不开窗口，把本机地址提交给提供商；地址和上次提交的一样时什么也不做。"));
    const QCommandLineOption watch(QStringLiteral("watch"),
                                   QStringLiteral("不开窗口，先像 --update 一样提交一次，然后一直运行，"
                                                  "本机地址变了就提交；和定时器只用一个。"));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("和 --update 或 --watch 一起用：地址没有变化也提交（--watch 只在启动时）。"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("和 --update 或 --watch 一起用：最多等提供商多少秒（默认 60）。"),
                                     QStringLiteral("秒"));
    const QCommandLineOption maxAge(
        QStringLiteral("max-age"),
        QStringLiteral("和 --update 或 --watch 一起用：上次提交成功已经过了这么多天时，地址没有变化也再提交一次，"
                       "免得提供商删掉久不更新的记录（默认 25）。"),
        QStringLiteral("天"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示这段说明。"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("显示版本。"));
    parser.addOptions({update, watch, force, timeout, maxAge, help, version});
    // One dash or two, a word is one option: the toolkit's own (-platform, -display) are then
    // refused by their names instead of read letter by letter.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    // The line starts as Refused with UpdateOptions' defaults, so every early return below is a
    // refusal, and only the last step sets Update or Watch.
    CommandLine line;
    if (!parser.parse(arguments)) {
        // An unknown option is named with one dash when its name is a single letter and with two
        // otherwise; other parse errors use the parser's own text, and every failure gets the hint
        // to --help.
        const QStringList unknown = parser.unknownOptionNames();
        line.text = unknown.isEmpty()
                        ? parser.errorText()
                        : QStringLiteral("不认识的选项：%1%2")
                              .arg(unknown.constFirst().size() == 1 ? QStringLiteral("-") : QStringLiteral("--"),
                                   quoted(unknown.constFirst()));
        line.text += QStringLiteral("\n用 Ostrand --help 看用法。");
        return line;
    }
    // Help is checked before version and every later rule, so "--update --help" prints the help
    // instead of updating.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        line.text = parser.helpText().trimmed();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("Ostrand ") + QString::fromUtf16(common::credits::versionText);
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        // All positional arguments are joined by spaces and quoted as one, so many of them still
        // give one short message.
        line.text = QStringLiteral("多余的参数：%1\n用 Ostrand --help 看用法。").arg(quoted(parser.positionalArguments().join(u' ')));
        return line;
    }
    if (parser.isSet(update) && parser.isSet(watch)) {
        line.text = QStringLiteral("--update 和 --watch 只能用一个：定时器用 --update，一直运行用 --watch。");
        return line;
    }
    // With no mode chosen, --force and --timeout are reported before --max-age, so "--force
    // --max-age 5" names the first pair.
    if (!parser.isSet(update) && !parser.isSet(watch)) {
        if (parser.isSet(force) || parser.isSet(timeout))
            line.text = QStringLiteral("--force 和 --timeout 要和 --update 或 --watch 一起用。");
        else if (parser.isSet(maxAge))
            line.text = QStringLiteral("--max-age 要和 --update 或 --watch 一起用。");
        else
            line.text = QStringLiteral("没有说要做什么：--update 更新地址，--help 看用法；不带参数启动 Ostrand 打开窗口。");
        return line;
    }
    // The number options are read only once a mode is chosen; an unset one keeps the default of 60
    // seconds or 25 days.
    if (parser.isSet(timeout)) {
        const auto seconds = numberUpTo(parser.value(timeout), longestTimeout);
        if (!seconds) {
            line.text = QStringLiteral("--timeout 要一个 1 到 %1 之间的秒数。").arg(longestTimeout);
            return line;
        }
        line.options.timeoutSeconds = *seconds;
    }
    if (parser.isSet(maxAge)) {
        const auto days = numberUpTo(parser.value(maxAge), longestMaxAge);
        if (!days) {
            line.text = QStringLiteral("--max-age 要一个 1 到 %1 之间的天数。").arg(longestMaxAge);
            return line;
        }
        line.options.maxAgeDays = *days;
    }
    // The checks above leave exactly one of update and watch set here.
    line.action = parser.isSet(watch) ? CommandLine::Action::Watch : CommandLine::Action::Update;
    line.options.force = parser.isSet(force);
    return line;
}

int runCommandLine(const QStringList &arguments)
{
    const Console console = Console::standard();
    const CommandLine line = parseCommandLine(arguments);
    // Update breaks out of the switch and runs after it; the other actions return inside.
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        console.out(line.text);
        return 0;
    case CommandLine::Action::Refused:
        console.err(line.text);
        return UpdateCannotStart;
    case CommandLine::Action::Watch:
        return runWatch(line.options, UpdatePlaces::program(), systemSocketLayer(), console);
    case CommandLine::Action::Update:
        break;
    }
    return runUpdate(line.options, UpdatePlaces::program(), systemSocketLayer(), console);
}

// The empty refusal means the window may start and nothing is returned; otherwise the reason goes
// to standard error with UpdateCannotStart.
std::optional<int> refuseWindowStart()
{
    const QString refusal = rootRefusal();
    if (refusal.isEmpty())
        return std::nullopt;
    Console::standard().err(refusal);
    return UpdateCannotStart;
}

} // namespace ipupdate
