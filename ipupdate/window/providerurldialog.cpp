#include "ipupdate/window/providerurldialog.h"

#include "common/messagebox.h"
#include "common/windowsetup.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/settings/savenotice.h"

namespace ipupdate {

ProviderUrlDialog::ProviderUrlDialog(const QString &address, const QString &settingsPath, QWidget *parent)
    : QDialog(parent),
      m_settingsPath(settingsPath)
{
    setupUi(this);
    common::setUpWindow(this);
    addressEdit->setText(address);
    connect(addressEdit, &QLineEdit::textChanged, this, [this] { addressEdit_Change(); });
    connect(okButton, &QPushButton::clicked, this, [this] { okButton_Click(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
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
    const SaveResult saved = saveProviderUrl(address.toString(QUrl::FullyEncoded), m_settingsPath);
    if (!saved.saved()) {
        common::showMessage(this, providerUrlSaveNotice(saved, m_settingsPath), common::MessageIcon::Warning);
        return;
    }
    emit addressSaved(address);
    accept();
}

} // namespace ipupdate
