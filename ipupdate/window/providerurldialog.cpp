#include "ipupdate/window/providerurldialog.h"

#include "common/messagebox.h"
#include "common/windowsetup.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/settings/savenotice.h"

namespace ipupdate {

ProviderUrlDialog::ProviderUrlDialog(const ProviderSettings &settings, const QString &settingsPath, QWidget *parent)
    : QDialog(parent),
      m_settingsPath(settingsPath),
      m_accountHostname(settings.accountHostname)
{
    setupUi(this);
    common::setUpWindow(this);
    protocolCombo->setCurrentIndex(settings.protocol == Protocol::NicUpdate ? 1 : 0);
    addressEdit->setText(settings.address);
    hostnameEdit->setText(settings.hostname.isEmpty() ? settings.accountHostname : settings.hostname);
    connect(protocolCombo, &QComboBox::currentIndexChanged, this, [this] { protocolCombo_Click(); });
    connect(addressEdit, &QLineEdit::textChanged, this, [this] { addressEdit_Change(); });
    connect(okButton, &QPushButton::clicked, this, [this] { okButton_Click(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    protocolCombo_Click();
}

Protocol ProviderUrlDialog::protocol() const
{
    return protocolCombo->currentIndex() == 1 ? Protocol::NicUpdate : Protocol::Form;
}

// The address means a page for the form and an update address for the protocol; the host name
// matters to the protocol alone.
void ProviderUrlDialog::protocolCombo_Click()
{
    const bool nicUpdate = protocol() == Protocol::NicUpdate;
    addressLabel->setText(nicUpdate ? QStringLiteral("提供商的更新地址（例如 %1）：").arg(exampleUpdateAddress)
                                    : QStringLiteral("提供商修改记录页面的地址："));
    hostnameEdit->setEnabled(nicUpdate);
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
    // The account's own host name is not stored: it follows the account when that changes.
    const QString hostname = hostnameEdit->text().trimmed();
    const SaveResult saved = saveProviderSettings(protocolValue(protocol()), address.toString(QUrl::FullyEncoded),
                                                  hostname == m_accountHostname ? QString() : hostname, m_settingsPath);
    if (!saved.saved()) {
        common::showMessage(this, providerUrlSaveNotice(saved, m_settingsPath), common::MessageIcon::Warning);
        return;
    }
    emit settingsSaved();
    accept();
}

} // namespace ipupdate
