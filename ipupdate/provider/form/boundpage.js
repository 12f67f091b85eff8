// Bounds every document of the page: once its characters of text and its nodes, counted together
// as they arrive, pass the limit, the load is stopped and whatever came after that point is cut
// off. No page of the provider's comes near the limit, but a page of many megabytes would cost
// the engine gigabytes of memory to build, lay out and draw; bounded, it counts as loaded with
// its first part. It runs in an isolated world as each document is created, in every frame, and
// counts from the mutations that the parser and the page's scripts make, so the text is never
// copied and each node is counted once however often it grows.
(function (limit) {
    'use strict';
    var counted = new WeakMap();
    var total = 0;

    function isText(node) {
        var type = node.nodeType;
        return type === Node.TEXT_NODE || type === Node.COMMENT_NODE || type === Node.CDATA_SECTION_NODE;
    }

    // Adds what `node` holds beyond what was counted of it before.
    function count(node) {
        var size = isText(node) ? node.data.length + 1 : 1;
        var before = counted.get(node) || 0;
        if (size > before) {
            total += size - before;
            counted.set(node, size);
        }
    }

    // Counts `root` and what it holds until the limit; answers the node that reached it.
    function countTree(root) {
        count(root);
        var walker = document.createTreeWalker(root, NodeFilter.SHOW_ALL);
        var node = root;
        while (total < limit && (node = walker.nextNode()))
            count(node);
        return node;
    }

    // The parser may have built much more than the limit before the page's first pause; what
    // follows `last` in the document goes, so that none of it is laid out or drawn.
    function cutAfter(last) {
        var root = document.documentElement;
        if (!root || !root.contains(last))
            return;
        var rest = document.createRange();
        rest.setStartAfter(last);
        rest.setEnd(root, root.childNodes.length);
        rest.deleteContents();
    }

    var observer = new MutationObserver(function (records) {
        var last = null;
        for (var i = 0; i < records.length && total < limit; ++i) {
            var record = records[i];
            if (record.type === 'characterData') {
                count(record.target);
                last = record.target;
                continue;
            }
            for (var j = 0; j < record.addedNodes.length && total < limit; ++j)
                last = countTree(record.addedNodes[j]);
        }
        if (total >= limit) {
            observer.disconnect();
            window.stop();
            cutAfter(last);
        }
    });
    observer.observe(document, {childList: true, characterData: true, subtree: true});
})
