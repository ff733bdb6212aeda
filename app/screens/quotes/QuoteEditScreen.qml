import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The quote editor: the quote drawn as a sheet of paper on a desk, a bar with
// the total and the document actions pinned to the bottom, the save button and
// the menu in the title bar. Opened through AppUi with `quoteId` (a stored
// quote), `duplicateOf` (a quote to copy) or neither (a new quote).
Page {
    id: page

    property var quoteId
    property var duplicateOf
    // Wide from 700 units on (the page fills the window): the table layout.
    readonly property bool wide: width >= 700
    readonly property real sheetWidth: Math.min(860, width - 2 * deskMargin)
    readonly property real deskMargin: wide ? 24 : 8
    readonly property real sheetMargin: wide ? 28 : 14

    signal done(var result)

    title: editor.loaded ? "Devis " + editor.number : ""
    background: Rectangle {
        color: "#E4E7EC"
    }

    QuoteEditController {
        id: editor
        ui: AppUi
        onCloseRequested: page.done(undefined)
        onLineAdded: row => sheet.focusLine(row, 0)
    }

    Component.onCompleted: editor.start(quoteId, duplicateOf)
    // The editor's keys (Escape, Alt+Left) work as soon as it is shown, and
    // again once a sheet or dialog over it has closed.
    StackView.onActivated: forceActiveFocus()
    Connections {
        target: page.Window.window

        function onActiveFocusItemChanged() {
            if (page.StackView.status === StackView.Active && page.Window.activeFocusItem === page.Window.contentItem)
                page.forceActiveFocus()
        }
    }

    // Popped by the shell itself (its back key while the focus was elsewhere):
    // the editor leaves as with its own back arrow, so nothing typed is lost.
    StackView.onRemoved: editor.leave()

    // The catalogue for the lines' suggestions is read once the sheet is on
    // screen, so that a long catalogue does not hold the page back.
    Connections {
        id: firstFrame
        target: page.Window.window
        enabled: editor.loaded

        function onFrameSwapped() {
            firstFrame.enabled = false
            editor.loadArticles()
        }
    }

    // The shell pops pages on Alt+Left and the Back key; the editor takes
    // these keys for itself and leaves as with its own back arrow, storing
    // what is unsaved first.
    function isBack(event) {
        return event.key === Qt.Key_Back || (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier))
    }

    Keys.onShortcutOverride: event => event.accepted = page.isBack(event)
    Keys.onPressed: event => {
        if (page.isBack(event)) {
            editor.leave()
            event.accepted = true
        }
    }
    Keys.onEscapePressed: editor.leave()

    Shortcut {
        sequence: "Ctrl+S"
        enabled: editor.loaded
        onActivated: editor.saveClicked()
    }

    header: TitleBar {
        title: page.title
        showBack: true
        onBack: editor.leave()

        IconButton {
            objectName: "saveButton"
            visible: editor.loaded
            iconName: "save"
            iconColor: Theme.titleBarText
            text: "Enregistrer"
            onClicked: editor.saveClicked()
        }
        IconButton {
            id: menuButton
            objectName: "menuButton"
            visible: editor.loaded
            iconName: "more"
            iconColor: Theme.titleBarText
            text: "Plus d'actions"
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "menu"
                y: menuButton.height
                x: menuButton.width - width

                MenuItem {
                    objectName: "otherCurrencyEntry"
                    text: "Autre devise…"
                    onTriggered: editor.otherCurrencyClicked()
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: !editor.loaded
        visible: running
        Material.accent: Theme.primary
    }

    LinesView {
        id: sheet
        objectName: "sheet"

        anchors.fill: parent
        visible: editor.loaded
        clip: true
        model: editor.lines
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        ScrollBar.vertical: ScrollBar {}

        // The header, lines and footer are made in the page's context, where
        // these ids are known (the linter cannot tell).
        // qmllint disable unqualified
        header: SheetTop {
            width: sheet.width
            controller: editor
            wide: page.wide
            sheetWidth: page.sheetWidth
            sheetMargin: page.sheetMargin
            topGap: page.deskMargin + 8
            onTabForward: sheet.focusLine(0, 0)
        }

        delegate: LineRow {
            view: sheet
            width: sheet.width
            controller: editor
            wide: page.wide
            sheetWidth: page.sheetWidth
            sheetMargin: page.sheetMargin
        }

        footer: SheetBottom {
            width: sheet.width
            controller: editor
            wide: page.wide
            sheetWidth: page.sheetWidth
            sheetMargin: page.sheetMargin
            // Room for the bottom bar, so that it never hides the sheet's end.
            bottomGap: 120
            onTabBackward: sheet.focusLine(sheet.count - 1, 3)
        }
        // qmllint enable unqualified
    }

    footer: ToolBar {
        objectName: "bottomBar"
        visible: editor.loaded
        implicitHeight: 72
        Material.background: Theme.surface
        Material.elevation: 6

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.divider
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 16
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                Label {
                    objectName: "barLabel"
                    text: editor.totals.barLabel
                    font.pixelSize: Theme.smallSize
                    color: Theme.mutedText
                }
                Label {
                    objectName: "barTotal"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    text: editor.totals.total
                    font.pixelSize: 24
                    font.bold: true
                    color: Theme.primary
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    verticalAlignment: Text.AlignVCenter
                }
            }
            RoundButton {
                id: previewButton
                objectName: "previewButton"
                flat: true
                Material.foreground: Theme.primary
                implicitWidth: 48
                implicitHeight: 48
                icon.width: 0
                onClicked: editor.previewClicked()
                ToolTip.visible: hovered
                ToolTip.text: "Aperçu / imprimer"
                Accessible.name: "Aperçu / imprimer"
                contentItem: Icon {
                    name: "print"
                    color: Theme.primary
                }
                background: Rectangle {
                    radius: width / 2
                    color: previewButton.hovered ? "#EEF1F7" : "transparent"
                    border.width: 1
                    border.color: Theme.outline
                }
            }
            Button {
                id: sendButton
                objectName: "sendButton"
                leftPadding: 18
                rightPadding: 20
                implicitHeight: 44
                onClicked: editor.shareClicked()
                background: Rectangle {
                    radius: height / 2
                    color: sendButton.down ? Qt.darker(Theme.primary, 1.25)
                           : sendButton.hovered || sendButton.visualFocus ? Qt.lighter(Theme.primary, 1.15) : Theme.primary
                }
                contentItem: RowLayout {
                    spacing: 8

                    Icon {
                        name: "share"
                        color: Theme.titleBarText
                        size: 20
                    }
                    Label {
                        text: "Envoyer"
                        color: Theme.titleBarText
                        font.pixelSize: Theme.bodySize + 1
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }

    // The sheet's list: a header, one row per line and a footer, which walks
    // the focus from one to the other.
    component LinesView: ListView {
        // The rows, the header and the footer below are LineRow, SheetTop and
        // SheetBottom; the view knows them only as items.

        // qmllint disable

        // Puts the focus in field `field` (0 to 3) of line `row`, scrolling to it.
        function focusLine(row, field) {
            positionViewAtIndex(row, ListView.Contain)
            const line = itemAtIndex(row)
            if (line)
                line.focusField(field)
        }

        // Tab order beyond the lines: the sheet's top before the first line,
        // its bottom after the last.
        function focusBefore() {
            headerItem.focusLast()
        }

        function focusAfter() {
            footerItem.focusFirst()
        }
        // qmllint enable
    }

    // The top of the sheet: letterhead, client and subject, currency, status
    // and validity, the section title and (wide) the table header.
    component SheetTop: SheetStrip {
        id: top

        required property QuoteEditController controller
        property bool wide: true

        // Tab from the last field of the top goes to the first line.
        signal tabForward()

        function focusLast() {
            validity.forceActiveFocus()
        }

        roundTop: true
        topPadding: wide ? 28 : 16

        ColumnLayout {
            width: top.innerWidth
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 14
                spacing: 0

                Image {
                    objectName: "logo"
                    visible: top.controller.logo !== ""
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    Layout.rightMargin: 10
                    source: top.controller.logo
                    sourceSize.width: 88
                    sourceSize.height: 88
                    fillMode: Image.PreserveAspectFit
                }
                Label {
                    objectName: "companyName"
                    Layout.fillWidth: true
                    text: top.controller.companyName
                    font.pixelSize: 17
                    font.bold: true
                    color: Theme.primary
                    elide: Label.ElideRight
                }
                ColumnLayout {
                    spacing: 1

                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: "DEVIS"
                        font.pixelSize: 20
                        font.bold: true
                        font.letterSpacing: 1
                        color: Theme.primary
                    }
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: "N° " + top.controller.number
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                        color: Theme.text
                    }
                    Label {
                        Layout.alignment: Qt.AlignRight
                        text: top.controller.date
                        font.pixelSize: 12
                        color: Theme.mutedText
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.bottomMargin: 10
                implicitHeight: 2
                color: Theme.primary
            }

            // Client and subject, side by side when wide.
            GridLayout {
                Layout.fillWidth: true
                columns: top.wide ? 2 : 1
                columnSpacing: 12
                rowSpacing: 0

                ClientBox {
                    objectName: "clientBox"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: top.controller.clientText
                    chosen: top.controller.hasClient
                    onActivated: top.controller.clientClicked()
                }
                Field {
                    objectName: "subject"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    label: "Objet (ex. installation électrique villa)"
                    text: top.controller.subject
                    onChanged: text => top.controller.subject = text
                }
            }

            // Currency, status and validity in 3, 2 and 2 parts when wide; the
            // currency alone on its row when narrow.
            GridLayout {
                id: settingsRow
                readonly property real part: (width - 2 * columnSpacing) / 7

                Layout.fillWidth: true
                columns: top.wide ? 3 : 2
                columnSpacing: 10
                rowSpacing: 0

                ComboField {
                    objectName: "currency"
                    Layout.fillWidth: true
                    Layout.columnSpan: top.wide ? 1 : 2
                    Layout.preferredWidth: top.wide ? 3 * settingsRow.part : -1
                    label: "Devise"
                    model: top.controller.currencyOptions
                    currentIndex: top.controller.currencyIndex
                    onChosen: index => top.controller.currencyChosen(index)
                }
                ComboField {
                    objectName: "status"
                    Layout.fillWidth: true
                    Layout.preferredWidth: top.wide ? 2 * settingsRow.part : 1
                    label: "Statut"
                    model: top.controller.statusOptions
                    currentIndex: top.controller.statusIndex
                    onChosen: index => top.controller.statusIndex = index
                }
                Field {
                    id: validity
                    objectName: "validity"
                    Layout.fillWidth: true
                    Layout.preferredWidth: top.wide ? 2 * settingsRow.part : 1
                    label: "Validité (jours)"
                    keyboardType: Field.Number
                    text: top.controller.validity
                    onChanged: text => top.controller.validity = text
                    Keys.onTabPressed: top.tabForward()
                }
            }

            Label {
                Layout.topMargin: 16
                Layout.bottomMargin: 8
                text: "MATÉRIELS ET FOURNITURES"
                font.pixelSize: Theme.bodySize
                font.bold: true
                font.letterSpacing: 1.2
                color: Theme.primary
            }

            // The same columns as the wide lines below.
            Rectangle {
                objectName: "tableHeader"
                visible: top.wide
                Layout.fillWidth: true
                implicitHeight: 34
                color: Theme.primary
                radius: 3

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    HeaderCell {
                        Layout.preferredWidth: 30
                        text: "N°"
                        horizontalAlignment: Text.AlignHCenter
                    }
                    HeaderCell {
                        Layout.fillWidth: true
                        text: "Désignation"
                    }
                    HeaderCell {
                        Layout.preferredWidth: 70
                        text: "Qté"
                    }
                    HeaderCell {
                        Layout.preferredWidth: 74
                        text: "Unité"
                    }
                    HeaderCell {
                        Layout.preferredWidth: 110
                        text: "P.U. (" + top.controller.currency + ")"
                    }
                    HeaderCell {
                        Layout.preferredWidth: 120
                        text: "Montant"
                        horizontalAlignment: Text.AlignRight
                    }
                    Item {
                        Layout.preferredWidth: 40
                    }
                }
            }
        }
    }

    component HeaderCell: Label {
        leftPadding: 6
        rightPadding: 6
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.titleBarText
        elide: Label.ElideRight
    }

    // One line of the quote. Its four fields show the texts the lines model
    // keeps for the row and write every change back; the model reads the line
    // from them. Tab walks the fields in order, on to the next line.
    component LineRow: SheetStrip {
        id: row

        required property QuoteEditController controller
        required property var model
        required property int index
        required property string designation
        required property string quantity
        required property string unit
        required property string price
        required property string amount
        property bool wide: true
        readonly property var fields: [designationField, quantityField, unitField, priceField]
        // The LinesView that shows the row.
        required property var view
        // Enter in the unit price of the last line adds a line.
        readonly property bool last: index === view.count - 1
        readonly property var suggestions: controller.suggestions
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
            row.controller.suggestionChosen(row.index, suggestion)
            quantityField.forceActiveFocus()
        }

        color: index % 2 === 1 ? "#F3F6FA" : Theme.surface
        topPadding: wide ? 4 : 8
        bottomPadding: wide ? 4 : 8

        GridLayout {
            width: row.innerWidth
            columns: 7
            columnSpacing: 6
            rowSpacing: 6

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
                    text: row.designation
                    placeholderText: "Désignation (tapez pour chercher)"
                    placeholderTextColor: "#9AA0AA"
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
                        color: Theme.surface
                        border.width: designationField.activeFocus ? 2 : 1
                        border.color: designationField.activeFocus ? Theme.primary
                                      : designationField.hovered ? Theme.outline : "#D3D8E0"
                    }
                    onTextChanged: if (text !== row.designation) row.model.designation = text
                    onActiveFocusChanged: if (activeFocus) row.view.positionViewAtIndex(row.index, ListView.Contain)

                    Keys.onTabPressed: row.tabFrom(0, true)
                    Keys.onBacktabPressed: row.tabFrom(0, false)
                    Keys.onShortcutOverride: event => event.accepted = row.suggesting && event.key === Qt.Key_Escape
                    Keys.onPressed: event => {
                        if (!row.suggesting)
                            return
                        const list = suggestionsLoader.item.list
                        if (event.key === Qt.Key_Down) {
                            list.currentIndex = Math.min(list.currentIndex + 1, list.count - 1)
                            event.accepted = true
                        } else if (event.key === Qt.Key_Up) {
                            list.currentIndex = Math.max(list.currentIndex - 1, -1)
                            event.accepted = true
                        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && list.currentIndex >= 0) {
                            row.choose(list.currentIndex)
                            event.accepted = true
                        } else if (event.key === Qt.Key_Escape) {
                            row.suggestions.clear()
                            event.accepted = true
                        }
                    }
                }
            }

            LineField {
                id: quantityField
                objectName: "quantity"
                Layout.row: row.wide ? 0 : 1
                Layout.column: row.wide ? 2 : 1
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: row.wide ? 64 : 2 * row.narrowShare
                horizontalAlignment: TextInput.AlignRight
                placeholderText: "Qté"
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: row.quantity
                onTextEdited: row.model.quantity = text
                Keys.onTabPressed: row.tabFrom(1, true)
                Keys.onBacktabPressed: row.tabFrom(1, false)
                onActiveFocusChanged: if (activeFocus) row.view.positionViewAtIndex(row.index, ListView.Contain)
            }
            LineField {
                id: unitField
                objectName: "unit"
                Layout.row: row.wide ? 0 : 1
                Layout.column: row.wide ? 3 : 2
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: row.wide ? 68 : 2 * row.narrowShare
                placeholderText: "Unité"
                text: row.unit
                onTextEdited: row.model.unit = text
                Keys.onTabPressed: row.tabFrom(2, true)
                Keys.onBacktabPressed: row.tabFrom(2, false)
                onActiveFocusChanged: if (activeFocus) row.view.positionViewAtIndex(row.index, ListView.Contain)
            }
            LineField {
                id: priceField
                objectName: "price"
                Layout.row: row.wide ? 0 : 1
                Layout.column: row.wide ? 4 : 3
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: row.wide ? 104 : 3 * row.narrowShare
                horizontalAlignment: TextInput.AlignRight
                placeholderText: row.wide ? "0" : "P.U."
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: row.price
                onTextEdited: row.model.price = text
                Keys.onTabPressed: row.tabFrom(3, true)
                Keys.onBacktabPressed: row.tabFrom(3, false)
                // The price is the line's last field: Enter moves on, and on
                // the last line it first adds a line, which takes the focus.
                onAccepted: row.last ? row.controller.addLine() : row.tabFrom(3, true)
                onActiveFocusChanged: if (activeFocus) row.view.positionViewAtIndex(row.index, ListView.Contain)
            }
            Label {
                objectName: "amount"
                Layout.row: row.wide ? 0 : 1
                Layout.column: row.wide ? 5 : 4
                Layout.columnSpan: row.wide ? 1 : 2
                Layout.preferredWidth: row.wide ? 114 : 4 * row.narrowShare
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 9
                horizontalAlignment: Text.AlignRight
                text: row.amount
                font.pixelSize: Theme.bodySize
                font.weight: Font.DemiBold
                color: Theme.text
                elide: Label.ElideLeft
            }
            IconButton {
                objectName: "deleteLine"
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
                onClicked: row.controller.deleteLine(row.index)
            }
        }

        // The articles matching the designation, floating under it; made only
        // while the line is being typed into.
        Loader {
            id: suggestionsLoader
            active: row.suggesting
            sourceComponent: suggestionsComponent
        }

        // The popup is made in the row's context (the linter cannot tell).
        // qmllint disable unqualified
        Component {
            id: suggestionsComponent

            Popup {
                readonly property alias list: suggestionList

                objectName: "suggestions"
                parent: designationScroll
                y: designationScroll.height + 2
                width: Math.min(480, Math.max(designationScroll.width, 300))
                height: Math.min(280, suggestionList.contentHeight + topPadding + bottomPadding)
                visible: true
                closePolicy: Popup.NoAutoClose
                focus: false
                padding: 4
                background: Rectangle {
                    radius: 6
                    color: Theme.surface
                    border.color: Theme.divider
                }

                ListView {
                    id: suggestionList
                    anchors.fill: parent
                    clip: true
                    model: row.suggestions
                    currentIndex: -1
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar {}
                    onCountChanged: currentIndex = -1

                    delegate: ItemDelegate {
                        id: suggestion

                        required property int index
                        required property string name
                        required property string subtitle
                        required property string price
                        required property bool maker

                        width: ListView.view.width
                        focusPolicy: Qt.NoFocus
                        topPadding: 6
                        bottomPadding: 6
                        leftPadding: 10
                        rightPadding: 10
                        highlighted: ListView.isCurrentItem
                        onClicked: row.choose(index)

                        contentItem: RowLayout {
                            spacing: 10

                            Icon {
                                name: suggestion.maker ? "check" : "people"
                                size: 18
                                color: suggestion.maker ? "#2E7D32" : Theme.mutedText
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0

                                Label {
                                    Layout.fillWidth: true
                                    text: suggestion.name
                                    font.pixelSize: Theme.bodySize
                                    color: Theme.text
                                    elide: Label.ElideRight
                                }
                                Label {
                                    Layout.fillWidth: true
                                    visible: text !== ""
                                    text: suggestion.subtitle
                                    font.pixelSize: Theme.smallSize
                                    color: Theme.mutedText
                                    elide: Label.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                            Label {
                                text: suggestion.price
                                font.pixelSize: Theme.smallSize + 1
                                font.weight: Font.DemiBold
                                color: Theme.text
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified
    }

    // The end of the sheet: the two ways to add lines, the totals, the
    // observations and the client's signature.
    component SheetBottom: SheetStrip {
        id: bottom

        required property QuoteEditController controller
        property bool wide: true

        // Shift+Tab from the first field of the bottom goes to the last line.
        signal tabBackward()

        function focusFirst() {
            addLineButton.forceActiveFocus()
        }

        roundBottom: true
        topPadding: 10
        bottomPadding: wide ? 28 : 16

        ColumnLayout {
            width: bottom.innerWidth
            spacing: 12

            Flow {
                Layout.fillWidth: true
                spacing: 8

                Button {
                    id: addLineButton
                    objectName: "addLine"
                    flat: true
                    Material.foreground: Theme.primary
                    icon.width: 0
                    onClicked: bottom.controller.addLine()
                    Keys.onBacktabPressed: bottom.tabBackward()
                    contentItem: ButtonContent {
                        iconName: "add"
                        text: "Ajouter une ligne"
                    }
                }
                Button {
                    objectName: "fromCatalog"
                    flat: true
                    Material.foreground: Theme.primary
                    onClicked: bottom.controller.catalogClicked()
                    contentItem: ButtonContent {
                        iconName: "inventory"
                        text: "Depuis le catalogue"
                    }
                }
            }

            TotalsPanel {
                objectName: "totals"
                Layout.alignment: Qt.AlignRight
                Layout.preferredWidth: Math.min(520, bottom.innerWidth)
                totals: bottom.controller.totals
            }

            Field {
                objectName: "notes"
                Layout.fillWidth: true
                label: "Observations (délais, garantie, remarques…)"
                maxLines: 3
                text: bottom.controller.notes
                onChanged: text => bottom.controller.notes = text
            }

            RowLayout {
                objectName: "signature"
                visible: bottom.controller.signedByClient
                spacing: 8

                Icon {
                    name: "check"
                    color: "#2E7D32"
                }
                Label {
                    text: "Signé par le client"
                    font.pixelSize: Theme.bodySize
                    color: Theme.text
                }
                Button {
                    flat: true
                    text: "Retirer"
                    font.capitalization: Font.MixedCase
                    Material.foreground: Theme.primary
                    onClicked: bottom.controller.removeSignature()
                }
            }
        }
    }

    component ButtonContent: RowLayout {
        property string iconName
        property string text

        spacing: 6

        Icon {
            name: parent.iconName
            color: Theme.primary
            size: 20
        }
        Label {
            text: parent.text
            color: Theme.primary
            font.pixelSize: Theme.bodySize
            font.weight: Font.Medium
        }
    }

    // How the total is built, and where labour, contingencies, discount and
    // tax are entered.
    component TotalsPanel: Rectangle {
        id: panel

        required property QuoteTotals totals

        implicitHeight: lines.implicitHeight + 16
        radius: 6
        color: Theme.surface
        border.color: Theme.divider

        ColumnLayout {
            id: lines
            anchors.fill: parent
            anchors.margins: 8
            spacing: 2

            TotalLine {
                Layout.fillWidth: true
                label: "Total matériels et fournitures"
                amount: panel.totals.materials
            }
            Divider {}
            AdjustableLine {
                objectName: "labor"
                Layout.fillWidth: true
                label: "Main-d'œuvre"
                currency: panel.totals.currency
                mode: panel.totals.laborMode
                value: panel.totals.laborValue
                amount: panel.totals.labor
                onModeChosen: mode => panel.totals.laborMode = mode
                onValueEdited: text => panel.totals.laborValue = text
            }
            AdjustableLine {
                objectName: "contingency"
                Layout.fillWidth: true
                label: "Imprévus"
                currency: panel.totals.currency
                mode: panel.totals.contingencyMode
                value: panel.totals.contingencyValue
                amount: panel.totals.contingency
                onModeChosen: mode => panel.totals.contingencyMode = mode
                onValueEdited: text => panel.totals.contingencyValue = text
            }
            Divider {}
            TotalLine {
                objectName: "subtotal"
                Layout.fillWidth: true
                look: "sub"
                label: panel.totals.subtotalLabel
                amount: panel.totals.subtotal
            }
            AdjustableLine {
                objectName: "discount"
                Layout.fillWidth: true
                label: "Remise"
                currency: panel.totals.currency
                mode: panel.totals.discountMode
                value: panel.totals.discountValue
                amount: panel.totals.discount
                onModeChosen: mode => panel.totals.discountMode = mode
                onValueEdited: text => panel.totals.discountValue = text
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                Layout.rightMargin: 12
                Layout.topMargin: 2
                Layout.bottomMargin: 4
                spacing: 8

                Label {
                    Layout.fillWidth: true
                    text: panel.totals.taxLabel
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.Medium
                    color: Theme.text
                    elide: Label.ElideRight
                }
                LineField {
                    objectName: "taxPercent"
                    Layout.preferredWidth: 86
                    horizontalAlignment: TextInput.AlignRight
                    placeholderText: "0"
                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                    suffix: "%"
                    text: panel.totals.taxPercent
                    onTextEdited: panel.totals.taxPercent = text
                }
                Label {
                    Layout.preferredWidth: 116
                    horizontalAlignment: Text.AlignRight
                    text: panel.totals.tax
                    font.pixelSize: Theme.bodySize
                    font.weight: Font.DemiBold
                    color: Theme.text
                }
            }
            TotalLine {
                objectName: "total"
                Layout.fillWidth: true
                look: "strong"
                label: panel.totals.totalLabel
                amount: panel.totals.total
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        implicitHeight: 1
        color: Theme.divider
    }
}
