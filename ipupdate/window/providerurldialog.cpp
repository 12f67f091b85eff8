#include "ipupdate/window/providerurldialog.h"

#include "common/messagebox.h"
#include "common/windowsetup.h"
#include "ipupdate/provider/dnshost/dnshosts.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/settings/savenotice.h"

#include <algorithm>

namespace ipupdate {
namespace {

// The combo's first two entries are the form and the update protocol; the DNS hosts follow.
constexpr int firstDnsHostIndex = 2;

} // namespace

ProviderUrlDialog::ProviderUrlDialog(const ProviderSettings &settings, const QString &settingsPath, QWidget *parent)
    : QDialog(parent),
      m_settingsPath(settingsPath),
      m_accountHostname(settings.accountHostname)
{
    setupUi(this);
    common::setUpWindow(this);
    for (const DnsHostEntry &entry : dnsHosts())
        protocolCombo->addItem(QStringLiteral("%1（%2）").arg(entry.title, entry.protocol), entry.protocol);
    if (settings.protocol == Protocol::DnsHost)
        protocolCombo->setCurrentIndex(std::max(firstDnsHostIndex, protocolCombo->findData(settings.dnsHost)));
    else
        protocolCombo->setCurrentIndex(settings.protocol == Protocol::NicUpdate ? 1 : 0);
    addressEdit->setText(settings.address);
    hostnameEdit->setText(settings.hostname.isEmpty() ? settings.accountHostname : settings.hostname);
    zoneEdit->setText(settings.zone);
    connect(protocolCombo, &QComboBox::currentIndexChanged, this, [this] {
        // Another host's address would carry this host's requests elsewhere: start from its own.
        if (const DnsHostEntry *entry = dnsHostNamed(protocolValue()))
            addressEdit->setText(entry->defaultBase.toString());
        protocolCombo_Click();
    });
    connect(addressEdit, &QLineEdit::textChanged, this, [this] { addressEdit_Change(); });
    connect(okButton, &QPushButton::clicked, this, [this] { okButton_Click(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    protocolCombo_Click();
}

Protocol ProviderUrlDialog::protocol() const
{
    const int index = protocolCombo->currentIndex();
    if (index >= firstDnsHostIndex)
        return Protocol::DnsHost;
    return index == 1 ? Protocol::NicUpdate : Protocol::Form;
}

QString ProviderUrlDialog::protocolValue() const
{
    const int index = protocolCombo->currentIndex();
    return index >= firstDnsHostIndex ? protocolCombo->itemData(index).toString() : ipupdate::protocolValue(protocol());
}

// The address means a page for the form, an update address for the protocol and the API for a
// DNS host; the host name matters to the protocol and the hosts, the zone to the hosts alone.
void ProviderUrlDialog::protocolCombo_Click()
{
    switch (protocol()) {
    case Protocol::Form:
        addressLabel->setText(QStringLiteral("提供商修改记录页面的地址："));
        break;
    case Protocol::NicUpdate:
        addressLabel->setText(QStringLiteral("提供商的更新地址（例如 %1）：").arg(exampleUpdateAddress));
        break;
    case Protocol::DnsHost:
        addressLabel->setText(QStringLiteral("DNS 服务商接口的地址（%1）：")
                                  .arg(dnsHostNamed(protocolValue())->defaultBase.toString()));
        break;
    }
    hostnameEdit->setEnabled(protocol() != Protocol::Form);
    zoneEdit->setEnabled(protocol() == Protocol::DnsHost);
    addressEdit_Change();
}

void ProviderUrlDialog::setAwaitingAnswer(bool awaiting)
{
    m_awaitingAnswer = awaiting;
    waitLabel->setVisible(awaiting);
    addressEdit_Change();
}

void ProviderUrlDialog::addressEdit_Change()
{
    okButton->setEnabled(!m_awaitingAnswer && judgeProviderAddress(addressEdit->text()).accepted());
}

void ProviderUrlDialog::okButton_Click()
{
    // Stored as it is loaded, encoded in ASCII, which the settings file always takes.
    const QUrl address = judgeProviderAddress(addressEdit->text()).address;
    // The account's own host name is not stored for the update protocol: it follows the account
    // when that changes. A DNS host has no account's host name to fall back on.
    const QString hostname = hostnameEdit->text().trimmed();
    const bool followsAccount = protocol() != Protocol::DnsHost && hostname == m_accountHostname;
    const SaveResult saved = saveProviderSettings(protocolValue(), address.toString(QUrl::FullyEncoded),
                                                  followsAccount ? QString() : hostname, zoneEdit->text().trimmed(),
                                                  m_settingsPath);
    if (!saved.saved()) {
        common::showMessage(this, providerUrlSaveNotice(saved, m_settingsPath), common::MessageIcon::Warning);
        return;
    }
    emit settingsSaved();
    accept();
}

} // namespace ipupdate
