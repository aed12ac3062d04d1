import QtQml
import Norvi.Ui
import Norvi.Console
import Norvi.History
import Norvi.Update

// Every kind of dialog a screen may ask for, by the type that draws it: the engine checks each
// type here. Unbound, so the host's loaders may make them in their own context.
QtObject {
    readonly property var byKind: ({
        "confirm": confirm, "choose": choose, "menu": menu, "fields": fields, "progress": progress,
        "date": date, "dateRange": dateRange, "time": time, "breakPicker": breakPicker,
        "transfer": transfer, "audioPlayer": audioPlayer, "update": update, "updateProgress": updateProgress
    })
    readonly property Component confirm: Component { ConfirmDialog {} }
    readonly property Component choose: Component { ChooseDialog {} }
    readonly property Component menu: Component { MenuDialog {} }
    readonly property Component fields: Component { FieldsDialog {} }
    readonly property Component progress: Component { ProgressDialog {} }
    readonly property Component date: Component { DateDialog {} }
    readonly property Component dateRange: Component { DateRangeDialog {} }
    readonly property Component time: Component { TimeDialog {} }
    readonly property Component breakPicker: Component { BreakPickerDialog {} }
    readonly property Component transfer: Component { TransferDialog {} }
    readonly property Component audioPlayer: Component { AudioPlayerSheetView {} }
    readonly property Component update: Component { UpdateDialog {} }
    readonly property Component updateProgress: Component { UpdateProgressDialog {} }
}
