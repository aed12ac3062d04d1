pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.History

Page {
    id: page
    required property HistoryScreen screen

    header: TitleBar {
        title: "Historico de chamadas"
        showBack: true
        onBack: page.screen.close()
        IconButton {
            glyph: "\ue5d5"
            name: "Atualizar"
            color: Theme.onPrimary
            enabled: !page.screen.list.loading
            onClicked: page.screen.list.refresh()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            id: filter
            objectName: "historyFilter"
            Layout.fillWidth: true
            Layout.margins: 12
            placeholderText: "Filtrar por telefone..."
            inputMethodHints: Qt.ImhDialableCharactersOnly
            leftPadding: 40
            rightPadding: 44
            text: page.screen.filter
            onTextEdited: page.screen.filter = text
            onAccepted: page.screen.load()
            Accessible.name: "Filtrar por telefone"
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue8b6"
                size: 20
                color: Theme.onSurfaceVariant
            }
            IconButton {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue5c8"
                name: "Buscar"
                color: Theme.primary
                onClicked: page.screen.load()
            }
        }

        LoadedListBody {
            Layout.fillWidth: true
            Layout.fillHeight: true
            list: page.screen.list
            delegate: ListRow {
                id: entry
                required property var itemId
                required property string phone
                required property string title
                required property string subtitle
                required property color color
                required property bool hasRecording
                required property bool hasFields
                required property bool canRequeue
                required property bool canPlay
                required property var fields
                width: ListView.view.width
                padding: 10
                leftPadding: 12
                rightPadding: 4
                hoverEnabled: hasFields
                Accessible.name: title + ", " + subtitle
                Accessible.onPressAction: clicked()
                onClicked: if (hasFields) page.screen.showFields(phone, fields)

                // Made at once rather than deferred: the title's mark is placed after the title by id.
                contentItem: RowLayout { // qmllint disable deferred-property-id
                    spacing: 10
                    Rectangle {
                        width: 40; height: 40; radius: 20
                        color: Qt.rgba(entry.color.r, entry.color.g, entry.color.b, 0.15)
                        Icon { anchors.centerIn: parent; glyph: "\ue0b0"; size: 20; color: entry.color }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        // The title as wide as it needs, cut with an ellipsis when short of room;
                        // the information mark right after it.
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: titleLabel.implicitHeight
                            PlainLabel {
                                id: titleLabel
                                width: Math.min(implicitWidth, parent.width - (entry.hasFields ? 22 : 0))
                                text: entry.title
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Icon {
                                x: titleLabel.width + 4
                                anchors.verticalCenter: titleLabel.verticalCenter
                                visible: entry.hasFields
                                glyph: "\ue88e"
                                size: 16
                                color: Theme.primary
                            }
                        }
                        PlainLabel {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: entry.subtitle
                            font.pixelSize: 12 * Theme.textScale
                            color: Theme.onSurfaceVariant
                            // Whole, on a second line when the text is large.
                            wrapMode: Text.Wrap
                        }
                    }
                    RowButton {
                        row: entry
                        glyph: "\ue649"
                        name: "Retornar (reagenda na campanha)"
                        color: Theme.primary
                        enabled: entry.canRequeue
                        onClicked: page.screen.retornar(entry.itemId, entry.phone)
                    }
                    // The recording's two buttons, or the mark for none, in a column of fixed
                    // width: "Retornar" stays in place on every row.
                    Item {
                        Layout.preferredWidth: transcribeButton.implicitWidth + listenButton.implicitWidth
                        Layout.preferredHeight: listenButton.implicitHeight
                        Row {
                            anchors.fill: parent
                            visible: entry.hasRecording
                            RowButton {
                                id: transcribeButton
                                row: entry
                                glyph: "\ue91f"
                                name: "Transcrever (GROQ)"
                                color: Theme.primary
                                enabled: entry.canPlay
                                onClicked: page.screen.transcrever(entry.itemId, entry.phone)
                            }
                            RowButton {
                                id: listenButton
                                row: entry
                                glyph: "\ue038"
                                name: "Ouvir gravacao"
                                color: Theme.primary
                                enabled: entry.canPlay
                                contentItem: Icon { glyph: "\ue038"; size: 34; color: Theme.primary; opacity: parent.enabled ? 1 : 0.45 }
                                onClicked: page.screen.playRecording(entry.itemId, entry.phone)
                            }
                        }
                        Icon {
                            anchors.centerIn: parent
                            visible: !entry.hasRecording
                            glyph: "\ue02b"
                            size: 20
                            color: Theme.onSurfaceVariant
                            opacity: 0.5
                        }
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.outline
                    opacity: 0.25
                }
            }
        }
    }

    Component.onCompleted: filter.forceActiveFocus()
}
