import QtQuick
import QtQuick.Controls

// A form's multi-line field: plain text, wrapped. Tab and Shift+Tab leave it (a tab character is
// never what an agent wants in a form, and a keyboard user would be trapped in it otherwise).
TextArea {
    id: area
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    selectByMouse: true
    Keys.onTabPressed: area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    Keys.onBacktabPressed: area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
}
