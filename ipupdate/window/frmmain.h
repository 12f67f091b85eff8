#pragma once

#include "ui_frmmain.h"

#include "common/eventguard.h"

#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

namespace ipupdate {

class SocketLayer;
class SubmitOutcome;
class UpdateRun;
struct UpdateAnswer;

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
//   Command1     "确定": sends the address to the provider (its page's form, or the update
//                protocol), then saves the settings
//   Command2     opens the About window
//   Command3     "退出", ends the program
//   Text3        this machine's address as found, below the client area
//   Text4        the address submitted, "http://" and the address, below it too
//   WebBrowser1  the provider's record-change page, never shown; made only for the form
//   mnuProviderUrl  "提供商设置…" in the context menu of the window and of Frame1: the dialog
//                that sets the protocol, the provider's address and the host name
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
    void showAddress();
    void showConfirmTip();
    void showSettingsPlace(const QString &settingsPath);
    void mnuProviderUrl_Click();
    void providerSettingsSaved();
    void addressChecked();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void WebBrowser1_DocumentComplete();
    void confirmSubmitted(const SubmitOutcome &outcome);
    void showAnswer(const UpdateAnswer &answer);
    void showWithoutBlocking(QPointer<QMessageBox> &box, const QString &name, const QString &text);
    common::FaultSink faultSink();

    MainWindowPlaces m_places;
    // The update that the window shows, the settings it read and WebBrowser1 included.
    UpdateRun *m_run = nullptr;
    QPointer<QMessageBox> m_answerBox;
    // What the save after a confirm did to the settings file, when the user should know.
    QPointer<QMessageBox> m_noticeBox;
};

} // namespace ipupdate
