import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi

Page {
    id: page
    required property HomeScreen screen

    readonly property color stateColor: screen.statusKind === "call" ? Theme.success
                                      : screen.statusKind === "paused" ? "#EA580C" : "#6B7280"

    header: ToolBar {
        Material.background: Theme.primary
        Material.foreground: Theme.onPrimary
        implicitHeight: 60

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: page.screen.agentTitle
                    elide: Text.ElideRight
                    font.pixelSize: 16
                    font.weight: Font.Medium
                    color: Theme.onPrimary
                }
                Label {
                    Layout.fillWidth: true
                    text: page.screen.agentLine
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    opacity: 0.8
                    color: Theme.onPrimary
                }
            }
            // Targets of these buttons arrive with the console's menu and follow-up screens.
            HeaderButton { glyph: "\ue88e"; name: "Info da chamada"; visible: page.screen.callHasId; enabled: false }
            HeaderButton { glyph: "\ue873"; name: "Script ao lado"; enabled: false }
            HeaderButton { glyph: "\ue192"; name: "Agendar"; enabled: false }
            HeaderButton { glyph: "\ue7fe"; name: "Nova chamada"; enabled: false }
            HeaderButton { glyph: "\ue5c3"; name: "Menu"; enabled: false }
        }
    }

    component HeaderButton: ToolButton {
        id: headerButton
        property string glyph
        property string name
        contentItem: Icon {
            glyph: headerButton.glyph
            size: 22
            color: Theme.onPrimary
            opacity: headerButton.enabled ? 1 : 0.5
        }
        ToolTip.visible: hovered
        ToolTip.text: name
        ToolTip.delay: 500
        Accessible.name: name
        Accessible.onPressAction: clicked()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Status bar
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 40
            color: Qt.rgba(page.stateColor.r, page.stateColor.g, page.stateColor.b, 0.15)
            Accessible.role: Accessible.StatusBar
            Accessible.name: page.screen.statusWord + ", " + page.screen.realtimeHint

            Row {
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12; height: 12; radius: 6
                    color: page.stateColor
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.screen.statusWord
                    font.bold: true
                    color: page.stateColor
                }
                Item { width: 6; height: 1 }
                Icon {
                    id: hint
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: page.screen.realtime ? "\ue3e7" : "\ue627"
                    size: 13
                    color: page.screen.realtime ? Theme.success : Qt.rgba(0, 0, 0, 0.38)
                    HoverHandler { id: hintHover }
                    ToolTip.visible: hintHover.hovered
                    ToolTip.text: page.screen.realtimeHint
                }
            }
        }

        // Pause banner
        Rectangle {
            Layout.fillWidth: true
            visible: page.screen.pauseBanner !== ""
            implicitHeight: bannerText.implicitHeight + 16
            color: "#FFF3CD"
            Label {
                id: bannerText
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.screen.pauseBanner
                color: "#7A4B00"
            }
        }

        // Content
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                anchors.centerIn: parent
                visible: !page.screen.hasCall && !page.screen.formShown
                text: "Aguardando chamada..."
                opacity: 0.55
                font.pixelSize: 16
            }

            ScrollView {
                id: scroller
                anchors.fill: parent
                visible: page.screen.hasCall || page.screen.formShown
                contentWidth: availableWidth

                ColumnLayout {
                    width: scroller.availableWidth
                    spacing: 8

                    Item { implicitHeight: 4 }

                    CallPanel {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        visible: page.screen.hasCall
                        screen: page.screen
                    }

                    DispositionForm {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.topMargin: 8
                        visible: page.screen.formShown
                        screen: page.screen
                    }

                    Item { implicitHeight: 16 }
                }
            }
        }

        // The action bar lives here.
        Item {
            id: actionBar
            Layout.fillWidth: true
        }
    }

    // A new call is read out by screen readers.
    Label {
        id: announcer
        visible: false
        Accessible.role: Accessible.AlertMessage
    }
    Connections {
        target: page.screen
        function onCallArrived(text) {
            announcer.text = text
            announcer.Accessible.name = text
        }
    }

    Component.onCompleted: screen.start()
}
