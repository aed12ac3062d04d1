import QtQuick
import Norvi.Ui

// A failure told on the page, in red; hidden while there is none.
PlainLabel {
    visible: text !== ""
    color: Theme.error
    wrapMode: Text.Wrap
    font.pixelSize: 14 * Theme.textScale
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text
}
