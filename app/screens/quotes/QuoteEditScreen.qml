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

    // The back hook: the arrow, Escape, Alt+Left and the Back key all come
    // here. The editor stores what is unsaved first, and stays open when that
    // fails.
    function back() {
        editor.leave()
    }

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
    // The keyboard focus is in the editor as soon as it is shown, and again
    // once a sheet or dialog over it has closed, so that Tab and the editor's
    // keys work without a click.
    StackView.onActivated: forceActiveFocus()
    FocusReturn {
        scope: page
        active: page.StackView.status === StackView.Active
    }

    // The catalogue for the lines' suggestions is read once the sheet is on
    // screen, so that a long catalogue does not hold the page back.
    Connections {
        id: firstFrame
        target: page.Window.window
        enabled: editor.loaded

        function onFrameSwapped() {
            firstFrame.enabled = false
            editor.body.loadArticles()
        }
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+S"
        ready: editor.loaded
        onActivated: editor.saveClicked()
    }

    header: TitleBar {
        title: page.title
        showBack: true
        onBack: page.back()

        IconButton {
            objectName: "saveButton"
            visible: editor.loaded
            iconName: "save"
            iconColor: Theme.titleBarText
            text: "Enregistrer"
            onClicked: editor.saveClicked()
        }
        MenuButton {
            id: menuButton
            objectName: "menuButton"
            visible: editor.loaded
            menu: actionsMenu

            ActionsMenu {
                id: actionsMenu
                objectName: "menu"
                button: menuButton

                MenuItem {
                    objectName: "signEntry"
                    text: "Signature du client"
                    onTriggered: editor.signClicked()
                }
                MenuItem {
                    objectName: "orderEntry"
                    text: "Commander chez ZELMAQ"
                    onTriggered: editor.orderClicked()
                }
                MenuItem {
                    objectName: "otherCurrencyEntry"
                    text: "Autre devise…"
                    onTriggered: editor.body.otherCurrencyClicked()
                }
                MenuItem {
                    objectName: "invoiceEntry"
                    text: "Facturer…"
                    onTriggered: editor.invoiceClicked()
                }
                MenuItem {
                    objectName: "createSiteEntry"
                    text: "Créer un chantier"
                    onTriggered: editor.createSiteClicked()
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
        model: editor.body.lines
        cacheBuffer: 400
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        ScrollBar.vertical: ScrollBar {}

        // The header, lines and footer are made in the page's context, where
        // these ids are known (the linter cannot tell).
        // qmllint disable unqualified
        header: QuoteSheetTop {
            width: sheet.width
            body: editor.body
            companyName: editor.companyName
            logo: editor.logo
            number: editor.number
            date: editor.date
            wide: page.wide
            sheetWidth: page.sheetWidth
            sheetMargin: page.sheetMargin
            topGap: page.deskMargin + 8
            terms: QuoteTermsFields {
                controller: editor
                onTabForward: sheet.focusLine(0, 0)
            }
        }

        delegate: QuoteLineRow {
            view: sheet
            width: sheet.width
            body: editor.body
            wide: page.wide
            sheetWidth: page.sheetWidth
            sheetMargin: page.sheetMargin
        }

        footer: QuoteSheetBottom {
            width: sheet.width
            body: editor.body
            wide: page.wide
            sheetWidth: page.sheetWidth
            sheetMargin: page.sheetMargin
            // Room for the bottom bar, so that it never hides the sheet's end.
            bottomGap: 120
            onTabBackward: sheet.focusLine(sheet.count - 1, 3)

            RowLayout {
                objectName: "signature"
                visible: editor.signedByClient
                spacing: 8

                Icon {
                    name: "check_circle"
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
                    onClicked: editor.removeSignature()
                }
            }
        }
        // qmllint enable unqualified
    }

    footer: QuoteBottomBar {
        objectName: "bottomBar"
        visible: editor.loaded
        controller: editor
    }

    // The sheet's list: a header, one row per line and a footer, which walks
    // the focus from one to the other.
    component LinesView: ListView {
        // The rows, the header and the footer are QuoteLineRow, QuoteSheetTop
        // and QuoteSheetBottom; the view knows them only as items.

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
}
