#include "foundation/PlistBinaryCheck.h"

#include "foundation/BinaryPlistObjects.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

qint64 saturatingAdd(qint64 a, qint64 b, qint64 cap) { return (a >= cap || b >= cap || a + b >= cap) ? cap : a + b; }

// Checks the structure of one bplist00 document: every object reachable from the top,
// read once, and what the document expands to.
class BinaryPlistReader
{
public:
    BinaryPlistReader(const QByteArray &bytes, const PlistReadLimits &limits)
        : m_objects(bytes, limits.maxObjects), m_limits(limits)
    {
    }

    QString check()
    {
        if (!m_objects.ok() || !walk())
            return m_objects.error();
        return {};
    }

private:
    using Object = BinaryPlistObjects::Object;

    bool fail(const QString &reason) { return m_objects.fail(reason); }

    // Depth-first walk from the top object. Each object is read once; for each the
    // walk keeps the height of containers below it and the objects and bytes it
    // expands to, so that sharing cannot hide a deep or enormous result.
    bool walk()
    {
        enum : quint8 { Unseen, Open, Done };
        const auto objectCount = static_cast<size_t>(m_objects.objectCount());
        std::vector<quint8> state(objectCount, Unseen);
        std::vector<int> height(objectCount, 0);
        std::vector<qint64> expandedObjects(objectCount, 0);
        std::vector<qint64> expandedBytes(objectCount, 0);
        std::vector<bool> isText(objectCount, false);
        const qint64 objectCap = m_limits.maxObjects + 1;
        const qint64 byteCap = m_limits.maxBytes + 1;

        struct Frame {
            Object object;
            qint64 next = 0; // the next reference to follow
            int depth;       // containers on the path, this one included
        };
        std::vector<Frame> stack;

        // Opens `index` reached with `depth` containers above it; false on failure.
        auto enter = [&](qint64 index, int depth, bool isKey) -> bool {
            const auto i = static_cast<size_t>(index);
            if (state[i] == Open)
                return fail(u"object %1 contains itself (a reference cycle)"_s.arg(index));
            if (state[i] == Done) {
                if (isKey && !isText[i])
                    return fail(u"a dictionary key (object %1) is not text"_s.arg(index));
                if (depth + height[i] > m_limits.maxDepth)
                    return fail(u"nested deeper than %1 levels"_s.arg(m_limits.maxDepth));
                return true;
            }
            std::optional<Object> object = m_objects.object(index);
            if (!object)
                return false;
            if (isKey && object->marker != 0x5 && object->marker != 0x6)
                return fail(u"a dictionary key (object %1) is not text"_s.arg(index));
            isText[i] = object->marker == 0x5 || object->marker == 0x6;
            if (!object->container()) {
                state[i] = Done;
                expandedObjects[i] = 1;
                // Numbers, dates and UIDs are bounded by the object count; text and
                // data by the bytes they hold.
                expandedBytes[i] = object->marker == 0x4 || isText[i] ? std::min(object->payloadBytes, byteCap) : 0;
                return true;
            }
            if (depth + 1 > m_limits.maxDepth)
                return fail(u"nested deeper than %1 levels"_s.arg(m_limits.maxDepth));
            state[i] = Open;
            stack.push_back({*object, 0, depth + 1});
            return true;
        };

        if (!enter(m_objects.topIndex(), 0, false))
            return false;
        while (!stack.empty()) {
            Frame &frame = stack.back();
            if (frame.next < frame.object.references()) {
                const std::optional<qint64> ref = m_objects.reference(frame.object, frame.next);
                const bool isKey = frame.object.marker == 0xD && frame.next < frame.object.count;
                ++frame.next;
                if (!ref || !enter(*ref, frame.depth, isKey))
                    return false;
                continue;
            }
            // Every reference is done: total up this container.
            const Frame done = frame;
            stack.pop_back();
            qint64 objects = 1;
            qint64 bytes = 0;
            int below = 0;
            for (qint64 r = 0; r < done.object.references(); ++r) {
                const auto child = static_cast<size_t>(*m_objects.reference(done.object, r));
                const bool isKey = done.object.marker == 0xD && r < done.object.count;
                if (!isKey)
                    objects = saturatingAdd(objects, expandedObjects[child], objectCap);
                bytes = saturatingAdd(bytes, expandedBytes[child], byteCap);
                below = std::max(below, height[child]);
            }
            if (objects >= objectCap)
                return fail(u"expands to more than %1 objects"_s.arg(m_limits.maxObjects));
            if (bytes >= byteCap)
                return fail(u"expands to more than %1 bytes"_s.arg(m_limits.maxBytes));
            const auto i = static_cast<size_t>(done.object.index);
            state[i] = Done;
            height[i] = below + 1;
            expandedObjects[i] = objects;
            expandedBytes[i] = bytes;
        }
        return true;
    }

    BinaryPlistObjects m_objects;
    const PlistReadLimits &m_limits;
};

} // namespace

QString checkBinaryPlist(const QByteArray &bytes, const PlistReadLimits &limits)
{
    return BinaryPlistReader(bytes, limits).check();
}
