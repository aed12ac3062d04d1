import QtQuick
import Norvi.Ui

// The body of a page that shows a LoadedList: its items drawn by `delegate` (each gets `modelData`).
TrackedListBody {
    required property LoadedList list
    tracker: list
    model: list.items
    count: list.items.length
    emptyText: list.emptyText
}
