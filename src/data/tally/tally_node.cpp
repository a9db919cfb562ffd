/*
 * Finds elements, text and attributes inside one parsed record. child and childText look one level
 * down, while forEachBelow and deepText search the whole subtree. Missing text or attributes read
 * as empty, so callers need a null check just for child. Names must match exactly, including case.
 */
#include "data/tally/tally_node.h"

namespace orvane {

// The pointer refers into `children` and lasts only while that vector is unchanged.
const TallyNode *TallyNode::child(QStringView childName) const
{
    for (const TallyNode &node : children) {
        if (node.name == childName)
            return &node;
    }
    return nullptr;
}

QString TallyNode::childText(QStringView childName) const
{
    const TallyNode *node = child(childName);
    return node ? node->text.trimmed() : QString();
}

QString TallyNode::attribute(QStringView attributeName) const
{
    for (const auto &[key, value] : attributes) {
        if (key == attributeName)
            return value;
    }
    return {};
}

void TallyNode::forEachBelow(QStringView elementName,
                             const std::function<void(const TallyNode &)> &visit) const
{
    // A match is visited before its own descendants, and matches nested inside it are visited too.
    for (const TallyNode &node : children) {
        if (node.name == elementName)
            visit(node);
        node.forEachBelow(elementName, visit);
    }
}

namespace {

const TallyNode *firstNonEmpty(const TallyNode &node, QStringView elementName)
{
    // Depth first, passing over blank matches, so an empty element doesn't hide a filled one
    // further on.
    for (const TallyNode &child : node.children) {
        if (child.name == elementName && !child.text.trimmed().isEmpty())
            return &child;
        if (const TallyNode *found = firstNonEmpty(child, elementName))
            return found;
    }
    return nullptr;
}

} // namespace

QString TallyNode::deepText(QStringView elementName) const
{
    const TallyNode *found = firstNonEmpty(*this, elementName);
    return found ? found->text.trimmed() : QString();
}

} // namespace orvane
