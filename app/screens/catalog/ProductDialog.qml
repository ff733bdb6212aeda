import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmor

// An own article, new or stored, in a dialog 440 units wide. Opened through
// AppUi: "Enregistrer" closes with the article as written (and marks a blank
// designation), "Annuler", Escape or a click outside with nothing. What the
// fields become is ProductForm's business.
FormDialog {
    id: root

    // The article (a Product) and the categories the category field offers.
    required property var product
    required property var categories

    function save() {
        if (form.accept())
            root.done(form.product)
    }
    onSaveRequested: save()

    readonly property real areaHeight: parent ? parent.height : 0
    // In the middle of the window; the category offers lengthen it downwards
    // only, so that the field typed in stays where it is.
    anchors.centerIn: undefined
    x: (areaWidth - width) / 2
    y: (areaHeight - height + categoryField.offersHeight) / 2
    width: Math.min(440, areaWidth - 24)
    // As high as the fields.
    contentHeight: fields.implicitHeight
    title: form.title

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
                error: form.nameError
                text: form.name
                onChanged: text => form.name = text
            }
            Field {
                objectName: "reference"
                Layout.fillWidth: true
                label: "Référence"
                text: form.reference
                onChanged: text => form.reference = text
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
                }
                Field {
                    objectName: "unit"
                    Layout.preferredWidth: 90
                    label: "Unité"
                    text: form.unit
                    onChanged: text => form.unit = text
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
}
