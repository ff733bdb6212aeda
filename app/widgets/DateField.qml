import QtQuick
import QtQuick.Controls
import Velmor

// A date in the look of a text field: the date as DD/MM/YYYY or "—". At its
// right end a cross that empties it (when `clearable` and a date is set),
// otherwise a calendar symbol. A click (or Space/Enter) opens the date picker on
// the date or on today; the field never keeps a date itself: `changed` gives
// the new one (local midnight, or null for none) and the caller sets `value`.
FocusScope {
    id: root

    property string label
    // A Date, or null/undefined for none.
    property var value: null
    property bool clearable: false
    readonly property bool hasDate: value !== null && value !== undefined && !isNaN(value)
    readonly property string displayText: Forms.fmtDateOrDash(hasDate ? value : null)
    // The date picker, once it has been opened.
    readonly property DatePicker picker: pickerLoader.item as DatePicker

    signal changed(var date)

    // Opens the picker (made on first use) and gives it.
    function openPicker() {
        pickerLoader.active = true
        const picker = pickerLoader.item as DatePicker
        picker.openOn(hasDate ? value : Forms.today())
        return picker
    }

    function clear() {
        root.changed(null)
    }

    implicitWidth: 180
    implicitHeight: Theme.fieldHeight + 12
    activeFocusOnTab: true

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            openPicker()
            event.accepted = true
        } else if ((event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) && root.clearable && root.hasDate) {
            clear()
            event.accepted = true
        }
    }

    FieldFrame {
        anchors.fill: parent
        anchors.topMargin: 6
        anchors.bottomMargin: 6
        enabled: root.enabled
        label: root.label
        floating: true
        focused: root.activeFocus
        hovered: tap.hovered

        AbstractButton {
            id: tap
            objectName: "openButton"
            anchors.fill: parent
            focusPolicy: Qt.NoFocus
            hoverEnabled: true
            onClicked: {
                root.forceActiveFocus()
                root.openPicker()
            }
        }

        Label {
            objectName: "dateText"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: trailing.left
            anchors.verticalCenter: parent.verticalCenter
            text: root.displayText
            font.pixelSize: Theme.bodySize + 1
            color: Theme.text
            elide: Label.ElideRight
        }

        Item {
            id: trailing
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 40

            IconButton {
                objectName: "clearButton"
                anchors.centerIn: parent
                visible: root.clearable && root.hasDate
                padding: 6
                iconSize: 18
                iconName: "close"
                iconColor: Theme.mutedText
                text: "Effacer la date"
                focusPolicy: Qt.NoFocus
                onClicked: root.clear()
            }
            // Only a sign: a click on it opens the picker like the rest of the field.
            Icon {
                objectName: "calendarSymbol"
                anchors.centerIn: parent
                visible: !(root.clearable && root.hasDate)
                size: 18
                name: "calendar_today"
                color: Theme.mutedText
            }
        }
    }

    Loader {
        id: pickerLoader
        active: false
        // qmllint disable unqualified
        sourceComponent: DatePicker {
            onPicked: date => root.changed(date)
        }
        // qmllint enable unqualified
    }
}
