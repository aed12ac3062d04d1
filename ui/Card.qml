import QtQuick
import Norvi.Ui

// A rounded surface that lifts a group of content off the page.
Rectangle {
    radius: 16
    color: Theme.surfaceContainer
    border.width: 1
    border.color: Qt.rgba(Theme.outline.r, Theme.outline.g, Theme.outline.b, 0.25)
}
