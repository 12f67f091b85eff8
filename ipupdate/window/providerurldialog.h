#pragma once

#include "ui_providerurldialog.h"

#include <QDialog>
#include <QString>
#include <QUrl>

namespace ipupdate {

// The dialog of the window's menu item 提供商页面地址…: the provider's page address in use, for
// the user to change, and what https and http mean for the password. OK, enabled only for an
// address that would be loaded, saves it as providerurl in the settings file and closes; a save
// that fails says why and leaves the dialog open.
//
//   addressLabel, addressEdit  the address
//   securityLabel              what https and http mean for the password
//   waitLabel                  shown while OK waits for the provider's answer to a submission
//   okButton, cancelButton
class ProviderUrlDialog : public QDialog, private Ui::ProviderUrlDialog {
    Q_OBJECT

public:
    // Shows `address`, the one in use; OK saves into `settingsPath`.
    ProviderUrlDialog(const QString &address, const QString &settingsPath, QWidget *parent = nullptr);

    // While a submission awaits the provider's answer OK stays off: the new address would load
    // a page in its place, and that submission's answer and notes would be lost.
    void setAwaitingAnswer(bool awaiting);

signals:
    // The address now saved as providerurl, for the page to load from it.
    void addressSaved(const QUrl &address);

private:
    void addressEdit_Change();
    void okButton_Click();

    QString m_settingsPath;
    bool m_awaitingAnswer = false;
};

} // namespace ipupdate
