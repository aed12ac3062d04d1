import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Console

Page {
    id: page
    required property HomeScreen screen

    // Shortcuts act only on the console in front, never under a dialog.
    // Coming back on top counts: a key pressed as the page above slides away is the agent's for this one.
    readonly property bool keysActive: (StackView.status === StackView.Active
                                        || StackView.status === StackView.Activating) && !page.screen.dialogOpen

    readonly property color stateColor: screen.status === HomeScreen.OnCall ? Theme.success
                                      : screen.status === HomeScreen.Paused ? Theme.paused : Theme.offline

    header: ToolBar {
        Material.background: Theme.primary
        Material.foreground: Theme.onPrimary
        implicitHeight: Math.max(60, headerRow.implicitHeight + 8)

        RowLayout {
            id: headerRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 4
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                PlainLabel {
                    Layout.fillWidth: true
                    text: page.screen.agentTitle
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 16 * Theme.textScale
                    font.weight: Font.Medium
                    color: Theme.onPrimary
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: page.screen.agentLine
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 11 * Theme.textScale
                    opacity: 0.8
                    color: Theme.onPrimary
                }
            }
            IconButton {
                size: 22
                color: Theme.onPrimary
                objectName: "callInfoButton"
                visible: page.screen.callPanel.callHasId
                glyph: "\ue88e"
                name: "Info da chamada"
                enabled: !page.screen.busy
                onClicked: page.screen.openCallInfo()
            }
            IconButton {
                size: 22
                color: Theme.onPrimary
                objectName: "scriptButton"
                glyph: page.screen.script.open ? "\ue5cd" : "\ue873"
                name: page.screen.script.open ? "Fechar script" : "Script ao lado"
                enabled: !page.screen.busy
                onClicked: page.screen.toggleScriptPanel()
            }
            IconButton {
                size: 22
                color: Theme.onPrimary
                objectName: "scheduleButton"
                glyph: "\ue192"
                name: "Agendar"
                enabled: !page.screen.busy
                onClicked: page.screen.openSchedule()
            }
            IconButton {
                size: 22
                color: Theme.onPrimary
                objectName: "addContactButton"
                glyph: "\ue7fe"
                name: "Nova chamada"
                enabled: !page.screen.busy
                onClicked: page.screen.openAddContact()
            }
            IconButton {
                size: 22
                color: Theme.onPrimary
                objectName: "menuButton"
                glyph: "\ue5c3"
                name: "Menu"
                enabled: !page.screen.busy
                onClicked: page.screen.openMenu()
            }
        }
    }

    // A bar button: icon and mixed-case text, its shortcut in the tooltip.
    component ActionButton: Button {
        id: actionButton
        property string glyph
        property string keys
        property color tint: Theme.primary
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        font.capitalization: Font.MixedCase
        contentItem: Item {
            implicitWidth: children[0].implicitWidth
            implicitHeight: children[0].implicitHeight
            Row {
            anchors.centerIn: parent
            spacing: 8
            Icon { anchors.verticalCenter: parent.verticalCenter; glyph: actionButton.glyph; size: 20; color: actionButton.tint; opacity: actionButton.enabled ? 1 : 0.5 }
            PlainLabel { anchors.verticalCenter: parent.verticalCenter; text: actionButton.text; font: actionButton.font; color: actionButton.tint; opacity: actionButton.enabled ? 1 : 0.5 }
            }
        }
        FocusRing {
            target: actionButton.background
            shown: actionButton.visualFocus
            targetRadius: 2
        }
        ToolTip.visible: hovered && keys !== ""
        ToolTip.text: keys !== "" ? text + " (" + keys + ")" : text
        ToolTip.delay: 500
        Accessible.name: keys !== "" ? text + ", atalho " + keys : text
        Accessible.onPressAction: clicked()
    }

    Shortcut {
        sequence: "F6"
        enabled: page.keysActive && !page.screen.busy
        onActivated: page.screen.togglePause()
    }
    Shortcut {
        sequence: "Ctrl+S"
        enabled: page.keysActive && page.screen.form.canSave
        onActivated: page.screen.form.save()
    }
    Shortcut {
        sequence: "F8"
        enabled: page.keysActive && page.screen.canHangUp
        onActivated: page.screen.desligar()
    }
    Shortcut {
        sequence: "F7"
        enabled: page.keysActive && page.screen.canTransfer
        onActivated: page.screen.transfer()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Status bar
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 40
                color: Qt.rgba(page.stateColor.r, page.stateColor.g, page.stateColor.b, 0.15)
                Accessible.role: Accessible.StatusBar
                Accessible.name: page.screen.statusWord + ", " + page.screen.following.hint

                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12; height: 12; radius: 6
                        color: page.stateColor
                    }
                    PlainLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.screen.statusWord
                        font.bold: true
                        color: page.stateColor
                    }
                    Item { width: 6; height: 1 }
                    Icon {
                        id: hint
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: page.screen.following.realtime ? "\ue3e7" : "\ue627"
                        size: 13
                        color: page.screen.following.realtime ? Theme.success : Qt.rgba(0, 0, 0, 0.38)
                        HoverHandler { id: hintHover }
                        ToolTip.visible: hintHover.hovered
                        ToolTip.text: page.screen.following.hint
                    }
                }
            }

            DayFiguresView {
                Layout.fillWidth: true
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                Layout.topMargin: 8
                Layout.bottomMargin: 2
                figures: page.screen.figures
            }

            // Pause banner
            Rectangle {
                Layout.fillWidth: true
                visible: page.screen.pauseBanner !== ""
                implicitHeight: bannerText.implicitHeight + 16
                color: Theme.warningContainer
                PlainLabel {
                    id: bannerText
                    anchors.centerIn: parent
                    width: parent.width - 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: page.screen.pauseBanner
                    color: Theme.onWarningContainer
                }
            }

            // Content
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                PlainLabel {
                    anchors.centerIn: parent
                    visible: !page.screen.callPanel.hasCall && !page.screen.form.shown
                    text: "Aguardando chamada..."
                    opacity: 0.55
                    font.pixelSize: 16 * Theme.textScale
                }

                ScrollView {
                    id: scroller
                    anchors.fill: parent
                    visible: page.screen.callPanel.hasCall || page.screen.form.shown
                    contentWidth: availableWidth

                    ColumnLayout {
                        width: scroller.availableWidth
                        spacing: 8

                        Item { implicitHeight: 4 }

                        CallPanelView {
                            id: callPanelView
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            visible: page.screen.callPanel.hasCall
                            screen: page.screen
                        }

                        DispositionFormView {
                            Layout.fillWidth: true
                            Layout.leftMargin: 16
                            Layout.rightMargin: 16
                            Layout.topMargin: 8
                            visible: page.screen.form.shown
                            form: page.screen.form
                        }

                        Item { implicitHeight: 16 }
                    }
                }
            }

            // Action bar
            RowLayout {
                id: actionBar
                // Notices show above it.
                Binding {
                    target: page.screen
                    property: "noticeClearance"
                    value: actionBar.height + actionBar.Layout.topMargin + actionBar.Layout.bottomMargin
                }
                Layout.fillWidth: true
                Layout.margins: 12
                Layout.topMargin: 6
                spacing: 12

                ActionButton {
                    objectName: "pauseButton"
                    highlighted: true
                    Material.accent: page.screen.following.paused ? Theme.paused : Theme.primary
                    glyph: page.screen.following.paused ? "\ue037" : "\ue034"
                    text: page.screen.following.paused ? "Despausar" : "Pausar"
                    keys: "F6"
                    tint: Theme.onPrimary
                    enabled: !page.screen.busy
                    onClicked: page.screen.togglePause()
                }
                ActionButton {
                    objectName: "signOutButton"
                    flat: true
                    glyph: "\ue9ba"
                    text: "Encerrar"
                    tint: Theme.error
                    enabled: !page.screen.busy
                    onClicked: page.screen.encerrar()
                    background: Rectangle {
                        implicitHeight: 44
                        radius: 22
                        color: "transparent"
                        border.color: Theme.error
                        opacity: parent.enabled ? 1 : 0.5
                    }
                }
            }
        }

        CallScriptView {
            objectName: "scriptPanel"
            Layout.preferredWidth: 400
            Layout.fillHeight: true
            visible: page.screen.script.open
            screen: page.screen
        }
    }

    // A call that pops the window takes the keyboard to its panel (the caller's first line), not
    // into whatever field had it; said aloud by the screen's announcer. Looked at once the rows are
    // made, and not from under a dialog that opened meanwhile.
    Connections {
        target: page.screen.callPanel
        function onCallArrived() {
            callFocus.restart()
        }
    }
    Timer {
        id: callFocus
        interval: 0
        onTriggered: if (page.keysActive) callPanelView.takeFocus()
    }
}
