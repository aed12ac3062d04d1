import QtQuick
import Norvi.Ui

// The body of a page that shows a LoadedList: its rows drawn by `delegate`, which declares the
// list's roles as required properties.
TrackedListBody {
    required property LoadedList list
    tracker: list
    model: list.rows
    count: list.rows.count
    emptyText: list.emptyText
}
