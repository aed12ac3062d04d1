import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Norvi.Ui

// The filled main button of a page. While `busy`, a small spinner takes the place of the label
// (or only of the icon, with `busyKeepsLabel`). `accent` fills it (a red one for what blocks).
Button {
    id: button
    property string glyph
    property color accent: Theme.primary
    property bool busy: false
    property bool busyKeepsLabel: false

    highlighted: true
    implicitHeight: 54
    font.capitalization: Font.MixedCase
    font.pixelSize: 15 * Theme.textScale
    font.weight: Font.Medium
    Material.accent: button.accent

    readonly property color labelColor: !enabled ? Material.hintTextColor : Theme.onPrimary

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: Math.max(children[0].implicitHeight, 24)

        Row {
            anchors.centerIn: parent
            spacing: 8
            visible: !button.busy || button.busyKeepsLabel

            Item {
                anchors.verticalCenter: parent.verticalCenter
                visible: button.glyph !== ""
                width: 20
                height: 20
                Icon {
                    anchors.centerIn: parent
                    visible: !button.busy
                    glyph: button.glyph
                    size: 20
                    color: button.labelColor
                }
                Spinner {
                    anchors.centerIn: parent
                    running: button.busy
                    visible: running
                }
            }
            PlainLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.labelColor
                elide: Text.ElideRight
            }
        }
        Spinner {
            anchors.centerIn: parent
            running: button.busy && !button.busyKeepsLabel
            visible: running
        }
    }
    FocusRing {
        target: button.background
        shown: button.visualFocus
        targetRadius: 2
    }
    Accessible.name: text
    Accessible.description: busy ? "Aguarde" : ""
    Accessible.onPressAction: clicked()
}
