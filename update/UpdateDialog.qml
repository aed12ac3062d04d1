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

    footer: DialogButtonBox {
        Button {
            text: dialog.params.noLabel || ""
            flat: true
            font.capitalization: Font.MixedCase
            // Qt 6.4's linter cannot see the roles (an extension namespace); they resolve at run time.
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            Accessible.onPressAction: clicked()
        }
        Button {
            text: dialog.params.yesLabel || ""
            font.capitalization: Font.MixedCase
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole // qmllint disable type
            Accessible.onPressAction: clicked()
        }
    }
    onAccepted: request.resolve(true)
    onRejected: request.resolve(false)
}
