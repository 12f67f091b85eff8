#pragma once

#include "ui_frmmain.h"

#include "common/eventguard.h"
#include "ipupdate/provider/provideraddress.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ipupdate {

class ProviderAnswer;
class SocketLayer;
class SubmitOutcome;
class UpdateRun;

// Where the main window finds the provider and its settings file.
struct MainWindowPlaces {
    // The provider's record-change page that the program names; providerurl in the settings
    // replaces it.
    QUrl providerAddress;
    // The settings file, asked anew before every read and write.
    std::function<QString()> settingsPath;

    // The provider this program was built for, and the settings file where settingsFilePath()
    // finds it: sys.dll beside the program, or in ~/.config/Ostrand.
    static MainWindowPlaces program();
};

// The updater's main window: the account settings, the unseen provider page and the buttons.
// It presents an UpdateRun, which does the update's every step.
//
//   Frame1       the settings; its tooltip names the settings file and the provider's address
//                in use
//     Text1      account name, the domain (its label "域名")
//     Text2      password
//     Combo1     domain type
//   Command1     "确定": fills in and submits the provider's page, then saves the settings
//   Command2     opens the About window
//   Command3     "退出", ends the program
//   Text3        this machine's address as found, below the client area
//   Text4        the address submitted, "http://" and the address, below it too
//   WebBrowser1  the provider's record-change page, never shown
//   mnuProviderUrl  "提供商页面地址…" in the context menu of the window and of Frame1: the
//                dialog that sets the provider's address
class frmmain : public QWidget, private Ui::frmmain {
    Q_OBJECT

public:
    explicit frmmain(MainWindowPlaces places = MainWindowPlaces::program());
    ~frmmain() override;

    // The start-up sequence, run before the window is first shown. False when the socket
    // checks failed: the program must then end without showing the window.
    [[nodiscard]] bool load(SocketLayer &layer);

private:
    void DiscoverLocalAddress(SocketLayer &layer);
    void showAddress(const QString &dotted);
    void showConfirmTip();
    void showSettingsPlace(const QString &settingsPath);
    void mnuProviderUrl_Click();
    void providerUrlSaved(const QUrl &address);
    void addressChecked();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void WebBrowser1_DocumentComplete();
    void confirmSubmitted(const SubmitOutcome &outcome);
    void showAnswer(const ProviderAnswer &answer);
    void showWithoutBlocking(QPointer<QMessageBox> &box, const QString &name, const QString &text);
    common::FaultSink faultSink();

    MainWindowPlaces m_places;
    // The update that the window shows, WebBrowser1 included.
    UpdateRun *m_run = nullptr;
    // The provider's address in use, and the settings' providerurl as it was read or saved.
    ProviderAddress m_provider;
    std::optional<QString> m_providerUrl;
    QPointer<QMessageBox> m_answerBox;
    // What the save after a confirm did to the settings file, when the user should know.
    QPointer<QMessageBox> m_noticeBox;
};

} // namespace ipupdate
