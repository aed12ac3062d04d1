import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Norvi.Ui

// A text field under its caption, with an optional helper line. The caption is also the
// field's accessible name (a caption label is not linked to its field otherwise).
ColumnLayout {
    id: root
    property string label
    property string helper
    property bool secret: false
    property alias text: field.text
    property alias placeholder: field.placeholderText
    property alias inputMethodHints: field.inputMethodHints
    property alias field: field
    signal accepted()
    signal edited(string text)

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
        // Read by the application's password-field accessibility: Qt Quick drops the accessible
        // name of a password edit, so its caption is handed over here.
        property string accessibleCaption: root.secret ? root.label : ""
        property string accessibleHelp: root.helper
        onAccessibleCaptionChanged: ScreenReader.namePasswordField(field)
        Component.onCompleted: ScreenReader.namePasswordField(field)
        Layout.fillWidth: true
        echoMode: root.secret ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        selectByMouse: true
        Accessible.name: root.label
        Accessible.description: root.helper
        onAccepted: root.accepted()
        onTextEdited: root.edited(text)
    }
    PlainLabel {
        Layout.fillWidth: true
        visible: root.helper !== ""
        text: root.helper
        wrapMode: Text.Wrap
        font.pixelSize: 12 * Theme.textScale
        color: Theme.onSurfaceVariant
        Accessible.ignored: true
    }
}
