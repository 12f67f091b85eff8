#include "ipupdate/window/frmmain.h"

#include "ipupdate/update/updaterun.h"
#include "ipupdate/window/frmabout.h"
#include "ipupdate/window/providerurldialog.h"

#include "common/messagebox.h"
#include "common/singlewindow.h"
#include "common/windowsetup.h"
#include "ipupdate/provider/providerconfig.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/settings/savenotice.h"
#include "ipupdate/settings/settingsplace.h"
#include "ipupdate/update/visibletext.h"

#include <QAction>
#include <QGuiApplication>
#include <QProxyStyle>

#include <utility>

namespace ipupdate {

namespace {

// The provider's address in use, as the settings frame's tooltip names it.
QString providerPlaceTip(const ProviderChoice &choice)
{
    const ProviderAddress &provider = choice.provider;
    if (!provider.accepted())
        return QStringLiteral("提供商页面地址：设置文件里的 %1 不可用，什么也没有载入。").arg(providerUrlKey);
    const QString address = provider.address.toString(QUrl::FullyEncoded);
    if (choice.protocol == Protocol::NicUpdate)
        return QStringLiteral("提供商更新地址：%1（更新接口）").arg(address);
    if (choice.protocol == Protocol::DnsHost)
        return QStringLiteral("DNS 服务商的 API 地址：%1（%2）").arg(address, choice.dnsHost);
    return provider.builtIn ? QStringLiteral("提供商页面地址：%1（程序内置）").arg(address)
                            : QStringLiteral("提供商页面地址：%1").arg(address);
}

// The password box shows every character as "*", whatever the style's own mask is.
class StarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

MainWindowPlaces MainWindowPlaces::program()
{
    return {QUrl(builtInProviderAddress()), settingsFilePath};
}

frmmain::frmmain(MainWindowPlaces places)
    : m_places(std::move(places))
{
    setupUi(this);
    auto *starStyle = new StarPasswordStyle;
    starStyle->setParent(Text2);
    Text2->setStyle(starStyle);
    Combo1->setEditText(QString::fromUtf16(provider::domainSuffix1));
    m_run = new UpdateRun(this);
    common::setUpWindow(this);
    // Closing the window unloads it, browser included.
    setAttribute(Qt::WA_DeleteOnClose);

    connect(Command1, &QPushButton::clicked, this, common::guarded([this] { Command1_Click(); }, faultSink()));
    connect(Command2, &QPushButton::clicked, this, common::guarded([this] { Command2_Click(); }, faultSink()));
    connect(Command3, &QPushButton::clicked, this, common::guarded([this] { Command3_Click(); }, faultSink()));
    // The window's background and the settings frame share the one item.
    auto *mnuProviderUrl = new QAction(QStringLiteral("提供商设置…"), this);
    mnuProviderUrl->setObjectName(QStringLiteral("mnuProviderUrl"));
    connect(mnuProviderUrl, &QAction::triggered, this, common::guarded([this] { mnuProviderUrl_Click(); }, faultSink()));
    for (QWidget *place : {static_cast<QWidget *>(this), static_cast<QWidget *>(Frame1)}) {
        place->addAction(mnuProviderUrl);
        place->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    connect(m_run, &UpdateRun::providerReadied, this,
            common::guarded([this] { WebBrowser1_DocumentComplete(); }, faultSink()));
    connect(m_run, &UpdateRun::addressChecked, this, common::guarded([this] { addressChecked(); }, faultSink()));
    connect(m_run, &UpdateRun::submitted, this,
            common::guarded([this](const SubmitOutcome &outcome) { confirmSubmitted(outcome); }, faultSink()));
    connect(m_run, &UpdateRun::answered, this,
            common::guarded([this](const UpdateAnswer &answer) { showAnswer(answer); }, faultSink()));
    // The host name that the update protocol updates follows the account as it is typed.
    connect(Text1, &QLineEdit::textChanged, this, [this] { showConfirmTip(); });
    connect(Combo1, &QComboBox::editTextChanged, this, [this] { showConfirmTip(); });
}

frmmain::~frmmain() = default;

bool frmmain::load(SocketLayer &layer)
{
    const QString presetText = Combo1->currentText();
    Combo1->addItem(QString::fromUtf16(provider::domainSuffix1));
    Combo1->addItem(QString::fromUtf16(provider::domainSuffix2));
    Combo1->setEditText(presetText);

    // The settings file first, as it names the provider: a file read, no round trip before the
    // page's load.
    const QString settingsPath = m_places.settingsPath();
    const AccountSettings account = m_run->readSettings(settingsPath, m_places.providerAddress);
    m_run->startProvider();
    Command1->setEnabled(false);

    Text1->setText(account.username);
    Combo1->setEditText(account.domain);
    Text2->setText(account.password);
    showSettingsPlace(settingsPath);

    if (const QString failure = m_run->startSockets(layer); !failure.isEmpty()) {
        common::showMessage(this, failure);
        return false;
    }
    DiscoverLocalAddress(layer);
    // The check page loads beside the provider's page; a confirm sends what it saw, or the local
    // address when it failed.
    m_run->checkAddress();
    // Nothing loads, and "确定" stays off, until the user mends the settings.
    if (!m_run->provider().accepted())
        common::showMessage(this, m_run->provider().refusal());
    return true;
}

// Text3 shows the IPv4 address found and Text4 the address to send as the chosen protocol sends
// it; both keep their first texts when none was found.
void frmmain::DiscoverLocalAddress(SocketLayer &layer)
{
    const DiscoveredAddress found = m_run->discoverAddress(layer);
    if (!found.failure.isEmpty())
        common::showMessage(this, found.failure);
    else if (!found.dotted.isEmpty())
        Text3->setText(found.dotted);
    showAddress();
}

// The run's address to send, as the chosen protocol sends it, in Text4.
void frmmain::showAddress()
{
    if (const QString sent = m_run->addressAsSent(); !sent.isEmpty())
        Text4->setText(sent);
    showConfirmTip();
}

// Said again once the page has loaded, as the provider may have moved it to https.
void frmmain::showConfirmTip()
{
    if (const QString tip = m_run->confirmTip(Text1->text(), Combo1->currentText()); !tip.isEmpty())
        Command1->setToolTip(tip);
}

void frmmain::showSettingsPlace(const QString &settingsPath)
{
    Frame1->setToolTip(settingsPlaceTip(settingsPath) + u'\n' + providerPlaceTip(m_run->provider()));
    // A DNS host's keys go in the account's fields, under the host's own names.
    Text1->setToolTip(usernameTip(m_run->provider()));
    Text2->setToolTip(passwordTip(m_run->provider()));
}

void frmmain::addressChecked()
{
    if (const QString &checked = m_run->address().checked; !checked.isEmpty()) {
        Text3->setText(checked);
        showAddress();
    }
    Command1->setEnabled(m_run->providerReady());
}

void frmmain::Command1_Click()
{
    if (const NothingToSend nothing = m_run->nothingToSend()) {
        showWithoutBlocking(m_answerBox, QStringLiteral("answerBox"), nothing.why);
        return;
    }
    m_run->send(Text1->text(), Combo1->currentText(), Text2->text());
}

void frmmain::confirmSubmitted(const SubmitOutcome &outcome)
{
    // A send that did not go out stops the confirm here: the settings are not saved.
    if (!outcome.fault().isEmpty())
        throw PageFault((outcome.fault() + QStringLiteral("设置未保存。")).toStdString());
    // The three values are stored together or not at all.
    const QString settingsPath = m_places.settingsPath();
    const SaveResult saved = AccountSettings{Text1->text(), Combo1->currentText(), Text2->text()}.save(settingsPath);
    showSettingsPlace(settingsPath);
    Command3->setEnabled(false);
    Command1->setEnabled(false);
    // A modal box here, inside the page's own callback, would hold the submission back until
    // it was closed.
    if (const QString notice = saveNotice(saved, settingsPath); !notice.isEmpty())
        showWithoutBlocking(m_noticeBox, QStringLiteral("noticeBox"), notice);
}

void frmmain::showAnswer(const UpdateAnswer &answer)
{
    QString text = answer.message;
    if (const QString note = m_run->address().note(); !note.isEmpty())
        text += u'\n' + note;
    for (const QString &note : m_run->notes())
        text += u'\n' + note;
    showWithoutBlocking(m_answerBox, QStringLiteral("answerBox"), text);
}

// Tells the user without stopping the window: it stays usable for another confirm, and a later
// text replaces that of a box still open. The text is shown as it is, never as markup, and
// nothing in it can steer how it is shown.
void frmmain::showWithoutBlocking(QPointer<QMessageBox> &box, const QString &name, const QString &text)
{
    if (!box) {
        box = new QMessageBox(QMessageBox::NoIcon, QGuiApplication::applicationName(), QString(), QMessageBox::Ok, this);
        box->setObjectName(name);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
    }
    box->setText(linesWithVisibleControls(text));
    box->show();
    box->raise();
}

void frmmain::Command2_Click()
{
    common::SingleWindow<frmabout>::show();
}

void frmmain::Command3_Click()
{
    close();
}

// The dialog opens on the settings in use: the protocol, the address in use or the stored text
// that was refused, to mend it, and the host name that the account's fields give.
void frmmain::mnuProviderUrl_Click()
{
    const ProviderChoice &choice = m_run->provider();
    const QString shown = choice.accepted() ? choice.provider.address.toString(QUrl::FullyEncoded)
                                            : m_run->settings().providerUrl.value_or(QString());
    auto *dialog = new ProviderUrlDialog({choice.protocol, shown, choice.hostname,
                                          hostnameToUpdate(QString(), Text1->text(), Combo1->currentText()),
                                          choice.dnsHost, choice.zone},
                                         m_places.settingsPath(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A send's answer is judged by the provider it went to: no other one before it is in.
    const auto awaiting = [this, dialog] { dialog->setAwaitingAnswer(m_run->awaitingAnswer()); };
    awaiting();
    connect(m_run, &UpdateRun::submitted, dialog, awaiting);
    connect(m_run, &UpdateRun::answered, dialog, awaiting);
    connect(dialog, &ProviderUrlDialog::settingsSaved, this,
            common::guarded([this] { providerSettingsSaved(); }, faultSink()));
    dialog->open();
}

// The run takes the saved provider from the settings; the page loads again, or the protocol is
// ready at once, and "确定" waits for it.
void frmmain::providerSettingsSaved()
{
    const QString settingsPath = m_places.settingsPath();
    m_run->readSettings(settingsPath, m_places.providerAddress);
    Command1->setEnabled(false);
    m_run->startProvider();
    showSettingsPlace(settingsPath);
    showConfirmTip();
}

// The run reads the answer to a submission after this, once the buttons are alive again.
void frmmain::WebBrowser1_DocumentComplete()
{
    showConfirmTip();
    Command3->setEnabled(true);
    // "确定" waits for the check page as well as for the provider's page.
    Command1->setEnabled(!m_run->address().checking);
}

common::FaultSink frmmain::faultSink()
{
    return [this](const common::Fault &fault) { common::showMessage(this, QString::fromUtf8(fault.what())); };
}

} // namespace ipupdate
