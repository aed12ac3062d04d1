import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Norvi.Ui

// A dialog's answers at its foot, in mixed case like every other button: a flat way out and,
// unless `okText` is empty, the main answer, red when it destroys something. They close the
// dialog as rejected or accepted.
Item {
    id: foot
    required property ModalDialog dialog
    property string cancelText: "Cancelar"
    property string okText: ""
    property bool okEnabled: true
    property bool okHighlighted: danger
    property bool danger: false
    property string cancelName: ""
    property string okName: ""

    // The keyboard on the main answer (the way out when there is none), ringed.
    function focusAnswer() {
        (okButton.visible && okButton.enabled ? okButton : cancelButton).forceActiveFocus(Qt.TabFocusReason)
    }

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 16

    RowLayout {
        id: row
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Button {
            id: cancelButton
            objectName: foot.cancelName
            text: foot.cancelText
            flat: true
            font.capitalization: Font.MixedCase
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: foot.dialog.reject()
        }
        Button {
            id: okButton
            objectName: foot.okName
            visible: foot.okText !== ""
            text: foot.okText
            enabled: foot.okEnabled
            highlighted: foot.okHighlighted
            font.capitalization: Font.MixedCase
            Material.accent: foot.danger ? Theme.error : Theme.primary
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: foot.dialog.accept()
        }
    }
}
