import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui

// A phone number field with a phone keyboard. Under it, the number as it will be sent (blanks,
// parentheses, hyphens and dots dropped by the same rule the screens apply), or why it cannot be.
ColumnLayout {
    id: root
    property string label: "Telefone"
    property alias text: field.text
    property alias field: field
    signal accepted()
    signal edited(string text)

    readonly property string typed: field.text.trim()
    readonly property string sent: typed === "" ? "" : PhoneNumbers.normalized(typed)
    readonly property bool invalid: typed !== "" && sent === ""
    readonly property string note: invalid ? PhoneNumbers.invalidText
                                 : sent !== "" && sent !== typed ? "Será enviado: " + sent : ""

    spacing: 0

    PlainLabel {
        text: root.label
        font.pixelSize: 12 * Theme.textScale
        font.weight: Font.Medium
        color: field.activeFocus ? Theme.primary : Theme.onSurfaceVariant
        Accessible.ignored: true
    }
    TextField {
        id: field
        objectName: "phoneInput"
        Layout.fillWidth: true
        placeholderText: "5511999998888"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        selectByMouse: true
        Accessible.name: root.label
        Accessible.description: root.note
        onAccepted: root.accepted()
        onTextEdited: root.edited(text)
    }
    PlainLabel {
        objectName: "phoneNote"
        Layout.fillWidth: true
        visible: root.note !== ""
        text: root.note
        wrapMode: Text.Wrap
        font.pixelSize: 12 * Theme.textScale
        color: root.invalid ? Theme.error : Theme.onSurfaceVariant
        Accessible.ignored: true
    }
}
