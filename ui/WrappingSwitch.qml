import QtQuick
import QtQuick.Controls

// A switch whose label takes a second line rather than an ellipsis (a large text size).
Switch {
    id: control
    contentItem: PlainLabel {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
        opacity: control.enabled ? 1 : 0.38
    }
}
