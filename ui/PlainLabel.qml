import QtQuick
import QtQuick.Controls

// The one label for any text: shown exactly as it stands. Backend and typed text may hold markup
// (an <img> would be fetched), so nothing in it is ever interpreted.
Label {
    textFormat: Text.PlainText
}
