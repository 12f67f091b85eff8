#include "ipupdate/provider/form/pagescripts.h"

#include "ipupdate/provider/provideraddress.h"

#include <QFile>
#include <QVariantMap>

namespace ipupdate {
namespace {

// A JSON string whose every character outside printable ASCII, and every character that means
// something in a script or in HTML, is written as \uXXXX: the user's texts reach the page as
// data, whatever quotes, backslashes, line breaks, U+2028 or "</script>" they hold.
QString scriptString(const QString &text)
{
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != u'"' && u != u'\\' && u != u'<' && u != u'>' && u != u'&'
            && u != u'\'') {
            quoted += c;
        } else {
            quoted += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        }
    }
    quoted += QLatin1Char('"');
    return quoted;
}

// The four texts that the confirm writes into the page's first form, by element name, and the
// origin that the fill must find the page at.
QString fieldsObject(const Sending &sending, const QString &origin)
{
    return QStringLiteral("{\"username\":%1,\"domain\":%2,\"password\":%3,\"url\":%4,\"origin\":%5}")
        .arg(scriptString(sending.username), scriptString(sending.domain), scriptString(sending.password),
             scriptString(formFieldAddress(sending.ipv4, sending.ipv6)), scriptString(origin));
}

QString scriptFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).trimmed();
}

const QString &confirmScript()
{
    static const QString script = scriptFile(QStringLiteral(":/ipupdate/providerpage.js"));
    return script;
}

// The most of the answer's text that is read: more than any provider says, and little enough
// that a page of many megabytes costs nothing more.
constexpr int answerTextLimit = 64 * 1024;

// The most of a document, in characters of text and nodes, that is loaded: sixteen times the
// answer's text, so the text before it is always there to read, and a few tens of megabytes of
// the engine's memory at most.
constexpr int documentLimit = 16 * answerTextLimit;

} // namespace

const QString &readAnswerScript()
{
    static const QString script = scriptFile(QStringLiteral(":/ipupdate/readanswer.js"))
                                  + QStringLiteral("(%1)").arg(answerTextLimit);
    return script;
}

QWebEngineScript documentBound()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("documentBound"));
    script.setSourceCode(scriptFile(QStringLiteral(":/ipupdate/boundpage.js"))
                         + QStringLiteral("(%1)").arg(documentLimit));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    return script;
}

QString faultOf(const QVariant &answer)
{
    if (!answer.isValid()) {
        return QString(
            QStringLiteral("提供商的页面没有响应，没有提交。"));
    }
    const QVariantMap result = answer.toMap();
    const QString fault = result.value(QStringLiteral("fault")).toString();
    const int number = result.value(QStringLiteral("index")).toInt() + 1;
    if (fault == QLatin1String("elsewhere")) {
        return QString(
            QStringLiteral("提供商的页面转到了 %1，什么也没有填写和提交。")
                .arg(result.value(QStringLiteral("origin")).toString()));
    }
    if (fault == QLatin1String("noform")) {
        return QString(
            QStringLiteral("提供商的页面上没有表单，没有提交。"));
    }
    if (fault == QLatin1String("value")) {
        return QString(
            QStringLiteral("页面表单的第 %1 个元素“%2”不接受填入的内容，没有提交。")
                .arg(number)
                .arg(result.value(QStringLiteral("name")).toString()));
    }
    if (fault == QLatin1String("press")) {
        return QString(
            result.value(QStringLiteral("pressed")).toInt() == 0
                ? QStringLiteral("页面表单的第 %1 个元素“ok3”按不下去，没有提交。").arg(number)
                : QStringLiteral("页面表单的第 %1 个元素“ok3”按不下去，提交可能没有完成。")
                      .arg(number));
    }
    const int pressed = result.value(QStringLiteral("pressed")).toInt();
    // Without a submit element nothing goes to the provider; saving and waiting for an answer
    // page that never comes would leave the user with two dead buttons.
    if (pressed == 0) {
        return QString(
            QStringLiteral("页面的表单里没有提交按钮“ok3”，没有提交。"));
    }
    return {};
}

QString fillAndPressScript(const Sending &sending, const QString &origin)
{
    return confirmScript() + QLatin1Char('(') + fieldsObject(sending, origin) + QLatin1Char(')');
}

} // namespace ipupdate
