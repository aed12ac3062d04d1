import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui

// The offer of a newer build: version, the release notes when there are any, and the question.
ModalDialog {
    id: dialog
    readonly property var params: request ? request.params : ({})
    title: params.title || ""
    width: Math.min(parent ? parent.width - 10 : 420, 420)

    ColumnLayout {
        width: parent.width
        spacing: 10

        PlainLabel {
            Layout.fillWidth: true
            text: dialog.params.heading || ""
            font.bold: true
            wrapMode: Text.Wrap
        }
        PlainLabel {
            visible: notesBox.visible
            text: dialog.params.notesHeading || ""
            font.bold: true
        }
        Rectangle {
            id: notesBox
            visible: (dialog.params.notes || "") !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(notesText.implicitHeight + 20, 220)
            radius: 10
            color: Theme.surfaceContainer
            ScrollView {
                anchors.fill: parent
                anchors.margins: 10
                clip: true
                contentWidth: availableWidth
                PlainLabel {
                    id: notesText
                    width: parent.width
                    text: dialog.params.notes || ""
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }
        PlainLabel {
            Layout.fillWidth: true
            text: dialog.params.question || ""
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
    }

    footer: DialogFooter {
        dialog: dialog
        cancelText: dialog.params.noLabel || ""
        okText: dialog.params.yesLabel || ""
        okHighlighted: true
    }
    onAccepted: request.resolve(true)
    onRejected: request.resolve(false)
}
