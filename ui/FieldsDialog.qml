pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui

// A call's extra fields (or its transcription): one copyable line per field, and "Copiar tudo".
BottomSheet {
    id: sheet
    readonly property var params: request ? request.params : ({})
    name: params.title || ""
    openShare: 0.5
    draggable: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            PlainLabel {
                Layout.fillWidth: true
                text: sheet.params.title || ""
                font.bold: true
                font.pixelSize: 16 * Theme.textScale
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            TextButton {
                text: "Copiar tudo"
                glyph: "\ue14d"
                onClicked: sheet.params.copier.copy("Tudo", sheet.params.all)
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.outline; opacity: 0.3 }

        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: sheet.params.lines || []
            ScrollBar.vertical: ScrollBar {}
            delegate: RowLayout {
                id: line
                required property var modelData
                width: ListView.view.width
                spacing: 8
                // A screen reader reads the line as one item, "key: value"; its copy button follows.
                Accessible.role: Accessible.ListItem
                Accessible.name: line.modelData.key + ": " + line.modelData.value
                PlainLabel {
                    Layout.preferredWidth: 110
                    Layout.leftMargin: 16
                    Layout.alignment: Qt.AlignTop
                    topPadding: 12
                    text: line.modelData.key
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    Accessible.ignored: true
                }
                TextEdit {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    topPadding: 12
                    bottomPadding: 12
                    text: line.modelData.value
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    color: Theme.onSurface
                    font.pixelSize: 14 * Theme.textScale
                    Accessible.ignored: true
                }
                IconButton {
                    Layout.alignment: Qt.AlignTop
                    glyph: "\ue14d"
                    name: "Copiar"
                    color: Theme.onSurfaceVariant
                    Accessible.name: "Copiar " + line.modelData.key
                    onClicked: sheet.params.copier.copy(line.modelData.key, line.modelData.value)
                }
            }
        }
    }
}
