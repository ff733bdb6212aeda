import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// The invoice editor: the invoice drawn on the quote editor's sheet, edited
// while it is a draft and shown read-only once issued, with what was paid
// and what remains under its totals. The title bar holds the save button
// (a draft) and the menu of its actions. Opened through AppUi with
// `invoiceId` (a stored invoice) or without (a blank draft).
Page {
    id: page

    property var invoiceId
    readonly property bool wide: width >= 700
    readonly property real sheetWidth: Math.min(860, width - 2 * deskMargin)
    readonly property real deskMargin: wide ? 24 : 8
    readonly property real sheetMargin: wide ? 28 : 14

    signal done(var result)

    // The back hook: a draft's unsaved changes are stored first; the page
    // stays open when that fails.
    function back() {
        editor.leave()
    }

    title: editor.loaded ? editor.title : ""
    background: Rectangle {
        color: "#E4E7EC"
    }

    InvoiceEditController {
        id: editor
        ui: AppUi
        onCloseRequested: page.done(undefined)
        onLineAdded: row => sheet.focusLine(row, 0)
    }

    Component.onCompleted: editor.start(invoiceId)
    StackView.onActivated: forceActiveFocus()
    FocusReturn {
        scope: page
        active: page.StackView.status === StackView.Active
    }

    Connections {
        id: firstFrame
        target: page.Window.window
        enabled: editor.loaded && editor.draft

        function onFrameSwapped() {
            firstFrame.enabled = false
            editor.body.loadArticles()
        }
    }

    PageShortcut {
        page: page
        sequence: "Ctrl+S"
        ready: editor.loaded && editor.draft
        onActivated: editor.saveClicked()
    }
    PageShortcut {
        page: page
        sequence: "Ctrl+E"
        ready: editor.loaded && editor.draft
        onActivated: editor.issueClicked()
    }
    PageShortcut {
        page: page
        sequence: "Ctrl+P"
        ready: editor.loaded && editor.canPay
        onActivated: editor.payClicked()
    }
    PageShortcut {
        page: page
        sequence: "Ctrl+D"
        ready: editor.loaded
        onActivated: editor.previewClicked()
    }

    header: TitleBar {
        title: page.title
        showBack: true
        onBack: page.back()

        IconButton {
            objectName: "saveButton"
            visible: editor.loaded && editor.draft
            iconName: "save"
            iconColor: Theme.titleBarText
            text: "Enregistrer"
            onClicked: editor.saveClicked()
        }
        IconButton {
            objectName: "previewButton"
            visible: editor.loaded
            iconName: "print"
            iconColor: Theme.titleBarText
            text: "Aperçu / imprimer (Ctrl+D)"
            onClicked: editor.previewClicked()
        }
        IconButton {
            objectName: "shareButton"
            visible: editor.loaded
            iconName: "share"
            iconColor: Theme.titleBarText
            text: "Envoyer (WhatsApp, e-mail…)"
            onClicked: editor.shareClicked()
        }
        MenuButton {
            id: menuButton
            objectName: "menuButton"
            visible: editor.loaded && (editor.draft || editor.canCredit)
            // A draft's actions, or those of an issued invoice.
            menu: editor.draft ? draftMenu : accountMenu

            ActionsMenu {
                id: draftMenu
                objectName: "menu"
                button: menuButton

                MenuItem {
                    objectName: "issueEntry"
                    text: "Émettre"
                    onTriggered: editor.issueClicked()
                }
                MenuItem {
                    objectName: "otherCurrencyEntry"
                    text: "Autre devise…"
                    // A deposit is a share of its quote, in its currency.
                    enabled: !editor.deposit
                    onTriggered: editor.body.otherCurrencyClicked()
                }
                MenuItem {
                    objectName: "deleteEntry"
                    text: "Supprimer"
                    onTriggered: editor.deleteClicked()
                }
            }
            ActionsMenu {
                id: accountMenu
                objectName: "accountMenu"
                button: menuButton

                MenuItem {
                    objectName: "payEntry"
                    text: "Enregistrer un paiement"
                    enabled: editor.canPay
                    onTriggered: editor.payClicked()
                }
                MenuItem {
                    objectName: "creditNoteEntry"
                    text: "Faire un avoir"
                    onTriggered: editor.creditNoteClicked()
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

    ListView {
        id: sheet
        objectName: "sheet"

        // Puts the focus in field `field` (0 to 3) of line `row`, scrolling to it.
        function focusLine(row, field) {
            positionViewAtIndex(row, ListView.Contain)
            const line = itemAtIndex(row) as QuoteLineRow
            if (line)
                line.focusField(field)
        }

        function focusBefore() {
            (headerItem as QuoteSheetTop).focusLast()
        }

        function focusAfter() {
            (footerItem as QuoteSheetBottom).focusFirst()
        }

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
            heading: editor.heading
            companyName: editor.companyName
            logo: editor.logo
            number: editor.number
            date: editor.date
            wide: page.wide
            sheetWidth: page.sheetWidth
            sheetMargin: page.sheetMargin
            topGap: page.deskMargin + 8
            terms: InvoiceTermsFields {
                controller: editor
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
            bottomGap: 40
            quoteTotals: !editor.deposit
            figures: editor.figures.length > 0 ? figuresComponent : null
            onTabBackward: sheet.focusLine(sheet.count - 1, 3)

            InvoiceAccountPanel {
                objectName: "account"
                Layout.fillWidth: true
                visible: !editor.draft
                controller: editor
            }
        }
        // qmllint enable unqualified
    }

    Component {
        id: figuresComponent

        // Made in the page's context, where `editor` is known.
        // qmllint disable unqualified
        InvoiceFigures {
            figures: editor.figures
        }
        // qmllint enable unqualified
    }
}
