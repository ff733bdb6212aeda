import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// A month calendar in a dialog, in the program's language (French), limited to
// [minimumDate, maximumDate].
// Mouse: a day selects it, the arrows change month (single) or year (double).
// Keyboard: arrows move by a day or a week, Page Up/Down by a month (with
// Shift: a year), Home/End to the month's first/last day, Enter confirms,
// Escape cancels. `picked` gives the chosen day at local midnight; cancelling
// gives nothing.
Dialog {
    id: root

    property date selectedDate: new Date()
    property date minimumDate: new Date(2000, 0, 1)
    property date maximumDate: new Date(2100, 0, 1)
    property int month: selectedDate.getMonth()
    property int year: selectedDate.getFullYear()

    signal picked(date date)

    // Opens on `date` (kept within the range).
    function openOn(date) {
        select(date)
        open()
    }

    function clamp(date) {
        if (date < minimumDate)
            return new Date(minimumDate.getFullYear(), minimumDate.getMonth(), minimumDate.getDate())
        if (date > maximumDate)
            return new Date(maximumDate.getFullYear(), maximumDate.getMonth(), maximumDate.getDate())
        return new Date(date.getFullYear(), date.getMonth(), date.getDate())
    }

    function select(date) {
        selectedDate = clamp(date)
        month = selectedDate.getMonth()
        year = selectedDate.getFullYear()
    }

    function moveDays(days) {
        select(new Date(selectedDate.getFullYear(), selectedDate.getMonth(), selectedDate.getDate() + days))
    }

    // The same day `months` later, on the month's last day when it is shorter.
    function moveMonths(months) {
        const first = new Date(selectedDate.getFullYear(), selectedDate.getMonth() + months, 1)
        const length = new Date(first.getFullYear(), first.getMonth() + 1, 0).getDate()
        select(new Date(first.getFullYear(), first.getMonth(), Math.min(selectedDate.getDate(), length)))
    }

    // Shows another month without changing the selection.
    function showMonth(months) {
        const first = new Date(year, month + months, 1)
        const lowest = new Date(minimumDate.getFullYear(), minimumDate.getMonth(), 1)
        const highest = new Date(maximumDate.getFullYear(), maximumDate.getMonth(), 1)
        const shown = first < lowest ? lowest : first > highest ? highest : first
        month = shown.getMonth()
        year = shown.getFullYear()
    }

    function inRange(date) {
        return date >= minimumDate && date <= maximumDate
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 12
    topPadding: 0
    // The toolkit's own button texts, in the program's language.
    footer: DialogButtonBox {
        standardButtons: Dialog.Cancel | Dialog.Ok
        delegate: Button {
            flat: true
            font.capitalization: Font.MixedCase
        }
    }
    Material.accent: Theme.primary

    onAccepted: picked(selectedDate)

    header: ColumnLayout {
        spacing: 2

        Label {
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            text: "Sélectionner une date"
            font.pixelSize: Theme.smallSize
            color: Theme.mutedText
        }
        Label {
            objectName: "selectedLabel"
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 8
            text: root.selectedDate.toLocaleDateString(Qt.locale(), "ddd d MMMM yyyy")
            font.pixelSize: Theme.largeTitleSize + 2
            color: Theme.text
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: Theme.divider
        }
    }

    FocusScope {
        anchors.fill: parent
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        focus: true

        Keys.onPressed: event => {
            const shift = (event.modifiers & Qt.ShiftModifier) !== 0
            switch (event.key) {
            case Qt.Key_Left: root.moveDays(-1); break
            case Qt.Key_Right: root.moveDays(1); break
            case Qt.Key_Up: root.moveDays(-7); break
            case Qt.Key_Down: root.moveDays(7); break
            case Qt.Key_PageUp: root.moveMonths(shift ? -12 : -1); break
            case Qt.Key_PageDown: root.moveMonths(shift ? 12 : 1); break
            case Qt.Key_Home: root.moveDays(1 - root.selectedDate.getDate()); break
            case Qt.Key_End: root.moveMonths(1); root.moveDays(-root.selectedDate.getDate()); break
            case Qt.Key_Return:
            case Qt.Key_Enter: root.accept(); break
            default: return
            }
            event.accepted = true
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                IconButton {
                    objectName: "previousYear"
                    iconName: "first_page"
                    text: "Année précédente"
                    focusPolicy: Qt.NoFocus
                    onClicked: root.showMonth(-12)
                }
                IconButton {
                    objectName: "previousMonth"
                    iconName: "chevron_left"
                    text: "Mois précédent"
                    focusPolicy: Qt.NoFocus
                    onClicked: root.showMonth(-1)
                }
                Label {
                    objectName: "monthLabel"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: Qt.locale().standaloneMonthName(root.month) + " " + root.year
                    font.pixelSize: Theme.bodySize + 1
                    font.weight: Font.Medium
                    color: Theme.text
                }
                IconButton {
                    objectName: "nextMonth"
                    iconName: "chevron_right"
                    text: "Mois suivant"
                    focusPolicy: Qt.NoFocus
                    onClicked: root.showMonth(1)
                }
                IconButton {
                    objectName: "nextYear"
                    iconName: "last_page"
                    text: "Année suivante"
                    focusPolicy: Qt.NoFocus
                    onClicked: root.showMonth(12)
                }
            }

            // The calendar's delegates get their data as context properties, which
            // bound components refuse in Qt 6.4: they reach the picker by its id.
            // qmllint disable unqualified
            DayOfWeekRow {
                Layout.fillWidth: true
                delegate: Label {
                    required property string narrowName
                    text: narrowName
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.smallSize
                    color: Theme.mutedText
                }
            }

            MonthGrid {
                id: grid
                objectName: "monthGrid"
                Layout.fillWidth: true
                // Six weeks of 40-unit days, whatever the month.
                Layout.preferredWidth: 7 * 40
                Layout.preferredHeight: 6 * 40
                month: root.month
                year: root.year
                spacing: 0

                delegate: AbstractButton {
                    id: cell

                    required property var model
                    readonly property date date: new Date(model.year, model.month, model.day)
                    readonly property bool today: model.today
                    readonly property bool selected: model.day === root.selectedDate.getDate()
                                                     && model.month === root.selectedDate.getMonth()
                                                     && model.year === root.selectedDate.getFullYear()

                    implicitWidth: 40
                    implicitHeight: 40
                    // Days of the months around stay in place, unseen, so that the
                    // grid keeps each day under its weekday.
                    readonly property bool inMonth: model.month === grid.month
                    opacity: inMonth ? 1 : 0
                    enabled: inMonth && root.inRange(date)
                    focusPolicy: Qt.NoFocus
                    text: model.day
                    onClicked: root.select(date)

                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: cell.selected ? Theme.primary : cell.hovered ? Theme.primaryContainer : "transparent"
                        border.width: cell.today && !cell.selected ? 1 : 0
                        border.color: Theme.primary
                    }
                    contentItem: Label {
                        text: cell.text
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: Theme.bodySize
                        color: cell.selected ? Theme.titleBarText : cell.today ? Theme.primary : Theme.text
                        opacity: cell.enabled || !cell.inMonth ? 1 : 0.35
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
