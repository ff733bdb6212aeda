import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// One line of the quote. Its four fields show the texts the lines model
// keeps for the row and write every change back; the model reads the line
// from them. Tab walks the fields in order, on to the next line.
SheetStrip {
    id: row

    required property QuoteBodyEditor body
    required property var model
    required property int index
    required property string designation
    required property string quantity
    required property string unit
    required property string price
    required property string amount
    required property string quantityError
    required property string priceError
    property bool wide: true
    readonly property var fields: [designationField, quantityField, unitField, priceField]
    // The LinesView that shows the row.
    required property var view
    // Enter in the unit price of the last line adds a line.
    readonly property bool last: index === view.count - 1
    readonly property var suggestions: body.suggestions
    readonly property bool suggesting: designationField.activeFocus && suggestions.line === index
                                       && suggestions.count > 0
    // One share of the narrow second row: quantity, unit, price and amount
    // take 2, 2, 3 and 4 shares after a 20-unit indent and three gaps of 6
    // (the amount reaches under the delete button).
    readonly property real narrowShare: (innerWidth - 38) / 11

    function focusField(field) {
        fields[field].forceActiveFocus()
    }

    // Tab from field `field` of this line: the next field, the next line's
    // first, or what follows the lines.
    function tabFrom(field, forward) {
        const next = field + (forward ? 1 : -1)
        if (next >= 0 && next < fields.length)
            focusField(next)
        else if (forward)
            row.last ? row.view.focusAfter() : row.view.focusLine(index + 1, 0)
        else
            index === 0 ? row.view.focusBefore() : row.view.focusLine(index - 1, fields.length - 1)
    }

    function choose(suggestion) {
        row.body.suggestionChosen(row.index, suggestion)
        quantityField.forceActiveFocus()
    }

    color: index % 2 === 1 ? "#F3F6FA" : Theme.surface
    topPadding: wide ? 4 : 8
    bottomPadding: wide ? 4 : 8

    GridLayout {
        width: row.innerWidth
        columns: 7
        columnSpacing: 6
        // Room for the labels on the top edges of the narrow row's fields.
        rowSpacing: row.wide ? 6 : 12

        Label {
            objectName: "lineNumber"
            Layout.row: 0
            Layout.column: 0
            Layout.preferredWidth: row.wide ? 24 : 14
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 9
            horizontalAlignment: row.wide ? Text.AlignHCenter : Text.AlignLeft
            text: row.wide ? row.index + 1 : (row.index + 1) + "."
            font.pixelSize: Theme.bodySize
            font.weight: row.wide ? Font.Normal : Font.DemiBold
            color: row.wide ? Theme.mutedText : Theme.text
        }

        Flickable {
            id: designationScroll
            Layout.row: 0
            Layout.column: 1
            Layout.columnSpan: row.wide ? 1 : 4
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            // One line, growing to three.
            Layout.preferredHeight: Math.min(Math.max(36, designationField.implicitHeight), 72)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick

            TextArea.flickable: TextArea {
                id: designationField
                objectName: "designation"
                readOnly: row.body.readOnly
                text: row.designation
                placeholderText: "Désignation (tapez pour chercher)"
                placeholderTextColor: readOnly ? "transparent" : "#9AA0AA"
                wrapMode: TextArea.Wrap
                font.pixelSize: Theme.bodySize
                color: Theme.text
                leftPadding: 8
                rightPadding: 8
                topPadding: 9
                bottomPadding: 9
                selectByMouse: true
                Material.accent: Theme.primary
                background: Rectangle {
                    radius: 4
                    color: designationField.readOnly ? "transparent" : Theme.surface
                    border.width: designationField.readOnly ? 0 : designationField.activeFocus ? 2 : 1
                    border.color: designationField.activeFocus ? Theme.primary
                                  : designationField.hovered ? Theme.outline : "#D3D8E0"
                }
                onTextChanged: if (text !== row.designation) row.model.designation = text
                onActiveFocusChanged: if (activeFocus) row.view.positionViewAtIndex(row.index, ListView.Contain)

                Keys.onTabPressed: row.tabFrom(0, true)
                Keys.onBacktabPressed: row.tabFrom(0, false)
                Keys.onShortcutOverride: event => event.accepted = row.suggesting && event.key === Qt.Key_Escape
                Keys.onPressed: event => {
                    if (row.suggesting)
                        event.accepted = suggestionsLoader.item.handleKey(event.key)
                }
            }
        }

        LineField {
            id: quantityField
            readOnly: row.body.readOnly
            objectName: "quantity"
            Layout.row: row.wide ? 0 : 1
            Layout.column: row.wide ? 2 : 1
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: row.wide ? 64 : 2 * row.narrowShare
            horizontalAlignment: TextInput.AlignRight
            label: row.wide ? "" : "Qté"
            placeholderText: "Qté"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: row.quantity
            error: row.quantityError !== ""
            onTextEdited: row.model.quantity = text
            Keys.onTabPressed: row.tabFrom(1, true)
            Keys.onBacktabPressed: row.tabFrom(1, false)
            onActiveFocusChanged: if (activeFocus) row.view.positionViewAtIndex(row.index, ListView.Contain)
        }
        LineField {
            id: unitField
            readOnly: row.body.readOnly
            objectName: "unit"
            Layout.row: row.wide ? 0 : 1
            Layout.column: row.wide ? 3 : 2
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: row.wide ? 68 : 2 * row.narrowShare
            label: row.wide ? "" : "Unité"
            placeholderText: "Unité"
            text: row.unit
            onTextEdited: row.model.unit = text
            Keys.onTabPressed: row.tabFrom(2, true)
            Keys.onBacktabPressed: row.tabFrom(2, false)
            onActiveFocusChanged: if (activeFocus) row.view.positionViewAtIndex(row.index, ListView.Contain)
        }
        LineField {
            id: priceField
            readOnly: row.body.readOnly
            objectName: "price"
            Layout.row: row.wide ? 0 : 1
            Layout.column: row.wide ? 4 : 3
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: row.wide ? 104 : 3 * row.narrowShare
            horizontalAlignment: TextInput.AlignRight
            label: row.wide ? "" : "P.U."
            placeholderText: "0"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            text: row.price
            error: row.priceError !== ""
            onTextEdited: row.model.price = text
            Keys.onTabPressed: row.tabFrom(3, true)
            Keys.onBacktabPressed: row.tabFrom(3, false)
            // The price is the line's last field: Enter moves on, and on
            // the last line it first adds a line, which takes the focus.
            onAccepted: row.last ? row.body.addLine() : row.tabFrom(3, true)
            onActiveFocusChanged: if (activeFocus) row.view.positionViewAtIndex(row.index, ListView.Contain)
        }
        LineAmount {
            objectName: "amount"
            Layout.row: row.wide ? 0 : 1
            Layout.column: row.wide ? 5 : 4
            Layout.columnSpan: row.wide ? 1 : 2
            Layout.preferredWidth: row.wide ? 114 : 4 * row.narrowShare
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 9
            amount: row.amount
            error: row.quantityError !== "" ? row.quantityError : row.priceError
        }
        IconButton {
            objectName: "deleteLine"
            visible: !row.body.readOnly
            Layout.row: 0
            Layout.column: row.wide ? 6 : 5
            Layout.preferredWidth: 34
            Layout.alignment: Qt.AlignTop | Qt.AlignRight
            padding: 6
            iconSize: 18
            iconName: "close"
            iconColor: Theme.mutedText
            text: "Supprimer la ligne"
            focusPolicy: Qt.NoFocus
            onClicked: row.body.deleteLine(row.index)
        }
    }

    // The articles matching the designation, floating under it; made only
    // while the line is being typed into. The popup is made in the row's
    // context (the linter cannot tell).
    // qmllint disable unqualified
    Loader {
        id: suggestionsLoader
        active: row.suggesting
        sourceComponent: ProductSuggestionsPopup {
            parent: designationScroll
            suggestions: row.suggestions
            onChosen: index => row.choose(index)
        }
    }
    // qmllint enable unqualified
}
