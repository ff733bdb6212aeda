import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

// An own article, new or stored, in a dialog 440 units wide. Opened through
// AppUi: "Enregistrer" closes with the article as written (and does nothing
// while the designation is blank), "Annuler", Escape or a click outside with
// nothing. What the fields become is ProductForm's business.
Dialog {
    id: root

    // The article (a Product) and the categories the category field offers.
    required property var product
    required property var categories

    signal done(var result)

    function save() {
        if (form.accept())
            root.done(form.product)
    }

    parent: Overlay.overlay
    // The window area; none while the popup is being made.
    readonly property real areaWidth: parent ? parent.width : 0
    readonly property real areaHeight: parent ? parent.height : 0
    // In the middle of the window; the category offers lengthen it downwards
    // only, so that the field typed in stays where it is.
    x: (areaWidth - width) / 2
    y: (areaHeight - height + categoryField.offersHeight) / 2
    width: Math.min(440, areaWidth - 24)
    // As high as the fields; the margins keep it in a window too low for
    // them, and the fields then scroll.
    contentHeight: fields.implicitHeight
    margins: 12
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: form.title
    Material.accent: Theme.primary

    onOpened: nameField.forceActiveFocus()

    ProductForm {
        id: form
        product: root.product
        categories: root.categories
    }

    ScrollView {
        id: scroller
        objectName: "productFields"
        anchors.fill: parent
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            id: fields
            width: scroller.availableWidth
            spacing: 0

            Field {
                id: nameField
                objectName: "name"
                Layout.fillWidth: true
                label: "Désignation"
                text: form.name
                onChanged: text => form.name = text
                onAccepted: root.save()
            }
            Field {
                objectName: "reference"
                Layout.fillWidth: true
                label: "Référence"
                text: form.reference
                onChanged: text => form.reference = text
                onAccepted: root.save()
            }
            OfferField {
                id: categoryField
                objectName: "category"
                Layout.fillWidth: true
                label: "Catégorie (choisir ou saisir)"
                text: form.category
                offers: form.categoryOffers
                onQueryChanged: form.offerQuery = query
                onChanged: text => form.category = text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Field {
                    objectName: "price"
                    Layout.fillWidth: true
                    label: "Prix"
                    keyboardType: Field.Number
                    text: form.price
                    error: form.priceError
                    onChanged: text => form.price = text
                    onAccepted: root.save()
                }
                Field {
                    objectName: "unit"
                    Layout.preferredWidth: 90
                    label: "Unité"
                    text: form.unit
                    onChanged: text => form.unit = text
                    onAccepted: root.save()
                }
            }
            ComboField {
                objectName: "currency"
                Layout.fillWidth: true
                label: "Devise"
                model: form.currencyCodes
                currentIndex: form.currencyIndex
                onChosen: index => form.chooseCurrency(index)
            }
        }
    }

    footer: Pane {
        padding: 8
        rightPadding: 16
        background: null

        Row {
            anchors.right: parent.right
            spacing: 8

            Button {
                objectName: "cancelButton"
                text: "Annuler"
                flat: true
                font.capitalization: Font.MixedCase
                Material.foreground: Theme.primary
                onClicked: root.reject()
            }
            Button {
                objectName: "saveButton"
                text: "Enregistrer"
                font.capitalization: Font.MixedCase
                highlighted: true
                Material.accent: Theme.primary
                onClicked: root.save()
            }
        }
    }
}
