import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// A line of the totals panel given as a percentage or as an amount: the label,
// the "%" / currency choice, the value field and the computed amount. From 460
// units on it is one row; narrower, the label and amount come first, then the
// choice and the field at the two ends. Read-only, it is the label (with the
// percentage given) and the amount.
Item {
    id: root

    property string label
    property string currency
    // QuoteTotals.Percent or QuoteTotals.Amount.
    property int mode: QuoteTotals.Percent
    property string value
    property string amount
    // Why the value cannot be read, said in place of the amount; empty when it can.
    property string error
    property bool readOnly: false
    readonly property bool oneRow: width >= 460
    readonly property alias field: valueField

    signal modeChosen(int mode)
    signal valueEdited(string text)

    implicitHeight: grid.implicitHeight + 8

    GridLayout {
        id: grid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        columns: root.oneRow ? 4 : 2
        columnSpacing: 8
        rowSpacing: 4

        Label {
            Layout.fillWidth: true
            Layout.row: 0
            Layout.column: 0
            text: root.readOnly && root.mode === QuoteTotals.Percent && root.value !== ""
                  ? root.label + " (" + root.value + " %)" : root.label
            font.pixelSize: Theme.bodySize
            font.weight: Font.Medium
            color: Theme.text
            elide: Label.ElideRight
        }
        SegmentedChoice {
            objectName: "modeChoice"
            visible: !root.readOnly
            Layout.row: root.oneRow ? 0 : 1
            Layout.column: root.oneRow ? 1 : 0
            segments: ["%", root.currency]
            currentIndex: root.mode
            onChosen: index => root.modeChosen(index)
        }
        LineField {
            id: valueField
            objectName: "valueField"
            visible: !root.readOnly
            Layout.row: root.oneRow ? 0 : 1
            Layout.column: root.oneRow ? 2 : 1
            Layout.alignment: Qt.AlignRight
            Layout.preferredWidth: 92
            horizontalAlignment: TextInput.AlignRight
            placeholderText: "0"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            suffix: root.mode === QuoteTotals.Percent ? "%" : ""
            text: root.value
            error: root.error !== ""
            onTextEdited: root.valueEdited(text)
        }
        LineAmount {
            Layout.row: 0
            Layout.column: root.oneRow ? 3 : 1
            Layout.columnSpan: 1
            Layout.preferredWidth: root.oneRow ? 120 : -1
            Layout.alignment: Qt.AlignRight
            amount: root.amount
            error: root.error
        }
    }
}
