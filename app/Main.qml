import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvi
import Norvi.Ui
import Norvi.SignIn
import Norvi.Console
import Norvi.FollowUp
import Norvi.History
import Norvi.Admin
import Norvi.Crm
import Norvi.WhatsApp

ApplicationWindow {
    id: window
    width: AppInfo.windowSize.width
    height: AppInfo.windowSize.height
    visible: false
    title: AppInfo.title
    color: Theme.surface
    // Text follows the system's text size; sizes set in a page scale the same way.
    font.pixelSize: 14 * Theme.textScale

    Material.theme: Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    // Escape is taken by NorviApp on the window itself, before any page or popup.
    StackView {
        id: pages
        anchors.fill: parent
        focus: true

        // Every screen's page by the name the screen gives; the engine checks each type here.
        readonly property var pageOf: ({
            "SplashPage": splashPage, "ConfigPage": configPage, "LoginPage": loginPage,
            "ConnectPage": connectPage, "HomePage": homePage, "CustomerDetailsPage": customerDetailsPage,
            "SchedulePage": schedulePage, "AddContactPage": addContactPage, "CallInfoPage": callInfoPage,
            "HistoryPage": historyPage, "AgentReportPage": agentReportPage, "DncPage": dncPage,
            "RamalDidPage": ramalDidPage, "CampaignsPage": campaignsPage, "CampaignEditPage": campaignEditPage,
            "CustomerRegisterPage": customerRegisterPage, "WhatsappPage": whatsappPage
        })
        Component { id: splashPage; SplashPage {} }
        Component { id: configPage; ConfigPage {} }
        Component { id: loginPage; LoginPage {} }
        Component { id: connectPage; ConnectPage {} }
        Component { id: homePage; HomePage {} }
        Component { id: customerDetailsPage; CustomerDetailsPage {} }
        Component { id: schedulePage; SchedulePage {} }
        Component { id: addContactPage; AddContactPage {} }
        Component { id: callInfoPage; CallInfoPage {} }
        Component { id: historyPage; HistoryPage {} }
        Component { id: agentReportPage; AgentReportPage {} }
        Component { id: dncPage; DncPage {} }
        Component { id: ramalDidPage; RamalDidPage {} }
        Component { id: campaignsPage; CampaignsPage {} }
        Component { id: campaignEditPage; CampaignEditPage {} }
        Component { id: customerRegisterPage; CustomerRegisterPage {} }
        Component { id: whatsappPage; WhatsappPage {} }

        // The page on top has the keyboard: its own first focus when it opens, what had it when
        // the agent comes back to it; never a control of a page underneath.
        // (Looked at once the page is in place: a page not yet in the window cannot take it.)
        onCurrentItemChanged: focusTop.restart()
        Timer {
            id: focusTop
            interval: 0
            // (A dialog that opened meanwhile keeps it.)
            onTriggered: if (pages.currentItem && NorviApp.dialogs.count === 0) pages.currentItem.forceActiveFocus()
        }

        function pageFor(screen: Screen): Component {
            return pages.pageOf[screen.page]
        }

        Connections {
            target: NorviApp.stack
            function onPushed(screen) { pages.push(pages.pageFor(screen), { screen: screen }) }
            // A screen replaces its own page and every page above it.
            function onReplaced(index, screen) {
                pages.replace(pages.get(index, StackView.ForceLoad), pages.pageFor(screen), { screen: screen })
            }
            function onPoppedTo(index) { pages.pop(pages.get(index, StackView.ForceLoad)) }
            function onCleared() { pages.clear() }
            function onReset(screen) { pages.clear(); pages.push(pages.pageFor(screen), { screen: screen }, StackView.Immediate) }
        }

        Component.onCompleted: {
            if (NorviApp.stack.top)
                pages.push(pages.pageFor(NorviApp.stack.top), { screen: NorviApp.stack.top }, StackView.Immediate)
        }
    }

    DialogHost {
        anchors.fill: parent
    }

    // Above the bar that stays at the foot of the page on show, so it hides none of its controls.
    AnnouncementItem {
        objectName: "announcement"
        announcer: NorviApp.notices.announcer
    }
    Toast {
        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 + (NorviApp.stack.top ? NorviApp.stack.top.noticeClearance : 0)
    }
}
