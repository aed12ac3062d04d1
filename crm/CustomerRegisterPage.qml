pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui
import Norvi.Crm

Page {
    id: page
    required property CustomerRegisterScreen screen

    readonly property var modes: ["cnpj", "email", "telefone"]

    header: TitleBar {
        title: "Cadastro de Cliente"
        showBack: true
        onBack: page.screen.close()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: 12

            SegmentedSelector {
                objectName: "modeSelector"
                Layout.fillWidth: true
                options: [{ label: "CNPJ", glyph: "\ue0af" }, { label: "Email", glyph: "\ue0be" },
                          { label: "Telefone", glyph: "\ue0cd" }]
                currentIndex: page.modes.indexOf(page.screen.search.mode)
                onPicked: (index) => page.screen.search.mode = page.modes[index]
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Icon {
                    Layout.alignment: Qt.AlignBottom
                    Layout.bottomMargin: 10
                    glyph: "\ue8b6"
                    size: 20
                    color: Theme.onSurfaceVariant
                }
                LabeledField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    label: page.screen.search.searchLabel
                    text: page.screen.search.searchText
                    inputMethodHints: page.screen.search.mode === "email" ? Qt.ImhEmailCharactersOnly : Qt.ImhNone
                    onEdited: (value) => page.screen.search.searchText = value
                    onAccepted: page.screen.search.buscar()
                }
                Item {
                    Layout.alignment: Qt.AlignBottom
                    implicitWidth: 48
                    implicitHeight: 48
                    IconButton {
                        objectName: "searchButton"
                        anchors.centerIn: parent
                        visible: !page.screen.search.searching
                        glyph: "\ue5c8"
                        name: "Buscar"
                        color: Theme.primary
                        onClicked: page.screen.search.buscar()
                    }
                    Spinner {
                        anchors.centerIn: parent
                        visible: page.screen.search.searching
                        running: visible
                    }
                }
            }

            Card {
                objectName: "matchesCard"
                Layout.fillWidth: true
                visible: page.screen.search.matches.count > 0
                implicitHeight: matchList.implicitHeight + 8
                Column {
                    id: matchList
                    y: 4
                    width: parent.width
                    Repeater {
                        model: page.screen.search.matches
                        delegate: ListRow {
                            id: matchLine
                            required property string title
                            required property string subtitle
                            required property int index
                            objectName: "match" + matchLine.index
                            focusPolicy: Qt.StrongFocus
                            width: matchList.width
                            text: matchLine.title
                            contentItem: RowLayout {
                                spacing: 12
                                Icon {
                                    glyph: "\ue5cc"
                                    size: 20
                                    color: Theme.primary
                                }
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    PlainLabel {
                                        Layout.fillWidth: true
                                        text: matchLine.title
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                    }
                                    PlainLabel {
                                        Layout.fillWidth: true
                                        visible: text !== ""
                                        text: matchLine.subtitle
                                        font.pixelSize: 12 * Theme.textScale
                                        color: Theme.onSurfaceVariant
                                        elide: Text.ElideRight
                                    }
                                }
                            }
                            Accessible.name: matchLine.subtitle !== ""
                                             ? matchLine.title + ", " + matchLine.subtitle
                                             : matchLine.title
                            Accessible.onPressAction: matchLine.clicked()
                            onClicked: page.screen.search.pickMatch(matchLine.index)
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.outline
                opacity: 0.3
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Icon {
                    Layout.alignment: Qt.AlignBottom
                    Layout.bottomMargin: 10
                    glyph: "\ue0af"
                    size: 20
                    color: Theme.onSurfaceVariant
                }
                LabeledField {
                    id: cnpjField
                    objectName: "cnpjField"
                    Layout.fillWidth: true
                    label: "CNPJ"
                    placeholder: "00000000000000"
                    text: page.screen.lookup.cnpj
                    inputMethodHints: Qt.ImhDigitsOnly
                    onEdited: (value) => page.screen.lookup.cnpj = value
                    onAccepted: page.screen.lookup.consultar()
                }
                IconButton {
                    objectName: "lookupButton"
                    Layout.alignment: Qt.AlignBottom
                    glyph: "\ue8b6"
                    name: "Consultar CNPJ"
                    color: Theme.primary
                    enabled: !page.screen.busy
                    onClicked: page.screen.lookup.consultar()
                }
            }

            PlainLabel {
                objectName: "cnpjWarning"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.screen.lookup.cnpjWarning
                wrapMode: Text.Wrap
                font.pixelSize: 12 * Theme.textScale
                color: Theme.warning
            }

            Spinner {
                Layout.alignment: Qt.AlignHCenter
                visible: page.screen.busy
                running: visible
            }

            ErrorText {
                objectName: "errorText"
                Layout.fillWidth: true
                text: page.screen.error
            }

            Card {
                objectName: "resultCard"
                Layout.fillWidth: true
                visible: page.screen.lookup.hasDetail
                implicitHeight: result.implicitHeight + 32
                ColumnLayout {
                    id: result
                    x: 16
                    y: 16
                    width: parent.width - 32
                    spacing: 6
                    PlainLabel {
                        objectName: "companyTitle"
                        Layout.fillWidth: true
                        text: page.screen.lookup.companyTitle
                        font.bold: true
                        font.pixelSize: 18 * Theme.textScale
                        wrapMode: Text.Wrap
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: page.screen.lookup.companySubtitle
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Theme.outline
                        opacity: 0.3
                    }
                    Repeater {
                        model: page.screen.lookup.rows
                        delegate: RowLayout {
                            id: row
                            required property string label
                            required property string value
                            Layout.fillWidth: true
                            spacing: 8
                            // Label and value on one baseline.
                            PlainLabel {
                                Layout.preferredWidth: 96
                                Layout.alignment: Qt.AlignBaseline
                                text: row.label
                                font.pixelSize: 12 * Theme.textScale
                                color: Theme.onSurfaceVariant
                                Accessible.ignored: true
                            }
                            TextEdit {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignBaseline
                                text: row.value
                                textFormat: TextEdit.PlainText
                                readOnly: true
                                selectByMouse: true
                                wrapMode: TextEdit.Wrap
                                color: Theme.onSurface
                                font.pixelSize: 14 * Theme.textScale
                                activeFocusOnTab: true
                                Accessible.role: Accessible.StaticText
                                Accessible.name: row.label + ": " + row.value
                            }
                        }
                    }
                }
            }

            Rectangle {
                objectName: "existingBox"
                Layout.fillWidth: true
                visible: page.screen.lookup.hasDetail && page.screen.client.existingText !== ""
                implicitHeight: existingLabel.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.15)
                border.width: 1
                border.color: Theme.warning
                PlainLabel {
                    id: existingLabel
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: page.screen.client.existingText
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }

            PrimaryButton {
                objectName: "registerButton"
                Layout.fillWidth: true
                visible: page.screen.lookup.hasDetail && !page.screen.client.hasClient
                text: "Cadastrar no WHMCS"
                glyph: "\ue7fe"
                enabled: !page.screen.busy
                onClicked: page.screen.client.cadastrar()
            }

            Rectangle {
                objectName: "clientBox"
                Layout.fillWidth: true
                visible: page.screen.lookup.hasDetail && page.screen.client.hasClient
                implicitHeight: clientColumn.implicitHeight + 24
                radius: 12
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                ColumnLayout {
                    id: clientColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        Icon {
                            Layout.alignment: Qt.AlignTop
                            glyph: "\ue8e8"
                            size: 22
                            color: Theme.primary
                        }
                        PlainLabel {
                            objectName: "clientText"
                            Layout.fillWidth: true
                            text: page.screen.client.clientText
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                    }
                    PrimaryButton {
                        objectName: "emailButton"
                        Layout.fillWidth: true
                        text: "Enviar email rápido"
                        glyph: "\ue0be"
                        busy: page.screen.busy
                        busyKeepsLabel: true
                        enabled: !page.screen.busy
                        onClicked: page.screen.client.enviarEmail()
                    }
                    OutlinedButton {
                        objectName: "whmcsButton"
                        Layout.fillWidth: true
                        visible: page.screen.client.clientLink !== ""
                        text: "Abrir no WHMCS"
                        glyph: "\ue89e"
                        enabled: !page.screen.busy
                        onClicked: page.screen.client.abrirWhmcs()
                    }
                }
            }
        }
    }

    Component.onCompleted: searchField.field.forceActiveFocus()
}
