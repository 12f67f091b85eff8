#pragma once

#include "ui_providerurldialog.h"

#include "ipupdate/provider/providerchoice.h"

#include <QDialog>
#include <QString>

namespace ipupdate {

// What the dialog shows when it opens.
struct ProviderSettings {
    Protocol protocol = Protocol::Form;
    // The address in use, or the stored text that was refused.
    QString address;
    // The hostname key's value; empty when the account's own host name is updated.
    QString hostname = {};
    // The host name that the account's fields give.
    QString accountHostname = {};
    // For a DNS host: its protocol value and the zone key's value.
    QString dnsHost = {};
    QString zone = {};
};

// The dialog of the window's menu item 提供商设置…: how the provider is spoken to (its page's
// form, the update protocol or a DNS host's API), its address, the full host name that the
// protocol or the host updates and the host's zone, for the user to change, and what https and
// http mean for the password. OK, enabled only for an address that would be used, saves them all
// in the settings file and closes; a save that fails says why and leaves the dialog open.
//
//   protocolLabel, protocolCombo  网页表单 (protocol=form), 更新接口 (protocol=nicupdate), then
//                                 the DNS hosts by their table (protocol=alidns …)
//   addressLabel, addressEdit     the address: the page's, the update address or the host's API
//   hostnameLabel, hostnameEdit   the host name; the account's own unless the user names another
//   zoneLabel, zoneEdit           the DNS host's zone; empty for the public suffix list's
//   securityLabel                 what https and http mean for the password
//   waitLabel                     shown while OK waits for the provider's answer to a send
//   okButton, cancelButton
class ProviderUrlDialog : public QDialog, private Ui::ProviderUrlDialog {
    Q_OBJECT

public:
    // Shows `settings`; OK saves into `settingsPath`.
    ProviderUrlDialog(const ProviderSettings &settings, const QString &settingsPath, QWidget *parent = nullptr);

    // While a send awaits the provider's answer OK stays off: the new settings would start another
    // provider in its place, and that send's answer and notes would be lost.
    void setAwaitingAnswer(bool awaiting);

signals:
    // The settings file now holds what the dialog showed, for the window to take it up.
    void settingsSaved();

private:
    void protocolCombo_Click();
    void addressEdit_Change();
    void okButton_Click();
    Protocol protocol() const;
    QString protocolValue() const;

    QString m_settingsPath;
    QString m_accountHostname;
    bool m_awaitingAnswer = false;
};

} // namespace ipupdate
