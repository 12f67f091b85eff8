// Reads the page now loaded as the provider's answer: its title, its text and its origin. The
// text is taken node by node up to a bound, without asking the page for its layout, so a page of
// many megabytes costs no more than its first part. It runs in an isolated world and reads
// through the prototypes, so that elements named "title", "body" or "tagName" hide nothing.
(function (limit) {
    'use strict';
    function getter(prototype, name) {
        return Object.getOwnPropertyDescriptor(prototype, name).get;
    }
    var titleOf = getter(Document.prototype, 'title');
    var bodyOf = getter(Document.prototype, 'body');
    var tagNameOf = getter(Element.prototype, 'tagName');
    var dataOf = getter(CharacterData.prototype, 'data');
    var nodeTypeOf = getter(Node.prototype, 'nodeType');
    // Their text is no reading matter.
    var skipped = /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE)$/;
    // Elements that start a line of their own, so that the words of two do not run together.
    var blocks = /^(ADDRESS|ARTICLE|ASIDE|BLOCKQUOTE|BR|CAPTION|DD|DIV|DL|DT|FIELDSET|FIGCAPTION|FIGURE|FOOTER|FORM|H[1-6]|HEADER|HR|LI|MAIN|NAV|OL|P|PRE|SECTION|TABLE|TD|TH|TR|UL)$/;

    var parts = [];
    var length = 0;
    var body = bodyOf.call(document);
    if (body) {
        var walker = document.createTreeWalker(body, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
            acceptNode: function (node) {
                return nodeTypeOf.call(node) === Node.ELEMENT_NODE && skipped.test(tagNameOf.call(node))
                           ? NodeFilter.FILTER_REJECT
                           : NodeFilter.FILTER_ACCEPT;
            }
        });
        for (var node = walker.nextNode(); node && length < limit; node = walker.nextNode()) {
            var piece = nodeTypeOf.call(node) === Node.TEXT_NODE ? dataOf.call(node)
                        : blocks.test(tagNameOf.call(node)) ? '\n' : '';
            piece = piece.slice(0, limit - length);
            parts.push(piece);
            length += piece.length;
        }
    }
    return [String(titleOf.call(document)).slice(0, limit), parts.join(''), String(location.origin)];
})
