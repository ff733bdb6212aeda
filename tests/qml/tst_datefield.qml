import QtQuick
import QtTest
import Velmor

Item {
    id: root
    width: 800
    height: 700

    DateField {
        id: field
        x: 20
        y: 20
        width: 240
        label: "Date de début"
        // The caller keeps the date, as the screens do.
        onChanged: date => value = date
    }

    SignalSpy {
        id: changes
        target: field
        signalName: "changed"
    }

    TestCase {
        name: "DateField"
        when: windowShown

        function init() {
            field.value = null
            field.clearable = false
            changes.clear()
        }

        function cleanup() {
            if (field.picker) {
                field.picker.close()
                tryCompare(field.picker, "visible", false)
            }
        }

        function test_display_data() {
            return [
                { tag: "none", value: null, clearable: false, text: "—", cross: false },
                { tag: "none, clearable", value: null, clearable: true, text: "—", cross: false },
                { tag: "date", value: new Date(2026, 2, 5), clearable: false, text: "05/03/2026", cross: false },
                { tag: "date, clearable", value: new Date(2026, 2, 5), clearable: true, text: "05/03/2026", cross: true }
            ]
        }

        function test_display(data) {
            field.value = data.value
            field.clearable = data.clearable
            compare(findChild(field, "dateText").text, data.text)
            compare(findChild(field, "clearButton").visible, data.cross)
            compare(findChild(field, "calendarSymbol").visible, !data.cross)
        }

        function test_crossEmptiesTheField() {
            field.value = new Date(2026, 2, 5)
            field.clearable = true
            mouseClick(findChild(field, "clearButton"))
            compare(changes.count, 1)
            compare(changes.signalArguments[0][0], null)
            compare(findChild(field, "dateText").text, "—")
        }

        function test_pickerOpensOnTheDate() {
            field.value = new Date(2026, 2, 5)
            const picker = field.openPicker()
            tryCompare(picker, "opened", true)
            compare(picker.selectedDate.getFullYear(), 2026)
            compare(picker.selectedDate.getMonth(), 2)
            compare(picker.selectedDate.getDate(), 5)
            compare(findChild(picker, "monthLabel").text, "mars 2026")
            picker.reject()
            tryCompare(picker, "visible", false)
        }

        function test_pickerOpensOnTodayWithoutDate() {
            const picker = field.openPicker()
            tryCompare(picker, "opened", true)
            const today = Forms.today()
            compare(picker.selectedDate.getFullYear(), today.getFullYear())
            compare(picker.selectedDate.getMonth(), today.getMonth())
            compare(picker.selectedDate.getDate(), today.getDate())
            picker.reject()
        }

        // The chosen date above the calendar and the month row with its four
        // arrows show whole inside the dialog, even for a long date.
        function test_headerShowsWhole() {
            field.value = new Date(2026, 8, 30)
            const picker = field.openPicker()
            tryCompare(picker, "opened", true)
            compare(findChild(picker, "selectedLabel").text, "mer. 30 septembre 2026")
            const dialogRight = picker.background.mapToItem(null, picker.background.width, 0).x
            for (const name of ["selectedLabel", "previousYear", "monthLabel", "nextYear"]) {
                const item = findChild(picker, name)
                verify(item.width >= item.implicitWidth, name)
                verify(item.mapToItem(null, item.width, 0).x <= dialogRight, name)
            }
            picker.reject()
            tryCompare(picker, "visible", false)
        }

        function test_clickOnTheFieldOpensThePicker() {
            mouseClick(findChild(field, "openButton"))
            tryCompare(field.picker, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(field.picker, "visible", false)
            compare(changes.count, 0)
        }

        function test_keyboardPicksADay() {
            field.value = new Date(2026, 2, 5)
            const picker = field.openPicker()
            tryCompare(picker, "opened", true)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_Return)
            tryCompare(changes, "count", 1)
            const date = changes.signalArguments[0][0]
            compare(date.getFullYear(), 2026)
            compare(date.getMonth(), 3)
            compare(date.getDate(), 13)
            compare(date.getHours(), 0)
            compare(findChild(field, "dateText").text, "13/04/2026")
        }

        function test_mousePicksADayInAnotherMonth() {
            field.value = new Date(2026, 2, 5)
            const picker = field.openPicker()
            tryCompare(picker, "opened", true)
            mouseClick(findChild(picker, "nextYear"))
            mouseClick(findChild(picker, "previousMonth"))
            compare(findChild(picker, "monthLabel").text, "février 2027")
            picker.select(new Date(2027, 1, 28))
            picker.accept()
            tryCompare(changes, "count", 1)
            compare(findChild(field, "dateText").text, "28/02/2027")
        }

        function test_cancellingChangesNothing() {
            field.value = new Date(2026, 2, 5)
            const picker = field.openPicker()
            tryCompare(picker, "opened", true)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Escape)
            tryCompare(picker, "visible", false)
            compare(changes.count, 0)
            compare(findChild(field, "dateText").text, "05/03/2026")
        }

        function test_rangeIsKept() {
            field.value = new Date(2099, 11, 31)
            const picker = field.openPicker()
            tryCompare(picker, "opened", true)
            keyClick(Qt.Key_PageDown, Qt.ShiftModifier)
            compare(picker.selectedDate.getFullYear(), 2100)
            compare(picker.selectedDate.getMonth(), 0)
            compare(picker.selectedDate.getDate(), 1)
            picker.showMonth(5)
            compare(findChild(picker, "monthLabel").text, "janvier 2100")
            picker.select(new Date(1999, 5, 1))
            compare(picker.selectedDate.getFullYear(), 2000)
            compare(picker.selectedDate.getMonth(), 0)
            picker.reject()
        }
    }
}
