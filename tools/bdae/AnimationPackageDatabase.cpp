/*
 * Turns plain package descriptions into database records through a CBdaeWriter, which holds all
 * the state. writeAnimationPackages walks the packages and hands each controller record to
 * writeController, which picks a data layout by type and passes the grid on to writeGrid2D or
 * writeGrid3D. Each table follows the same steps: reserve it at full length, fill its rows, then
 * set count and pointer in the owning record. Indices and counts are copied from the description
 * as given. The bytes of the file appear only when the caller later runs the writer's write().
 */
#include "tools/bdae/AnimationPackageDatabase.h"

namespace tools {

namespace ap = vantor::collada::anim_pack;

namespace {

// Fits a list of any length to a fixed field of N floats: a short list is filled up with zeros and
// extra values are dropped. With N = 3, {1, 2} gives {1, 2, 0}.
template <size_t N> std::array<float, N> firstFloats(const std::vector<float>& values) {
    std::array<float, N> out{};
    for (size_t i = 0; i < N && i < values.size(); ++i) {
        out[i] = values[i];
    }
    return out;
}

// Lets rows with too few values be written: for {5, 7}, position 2 gives 0. In the file that 0
// looks like any other index 0.
int32_t valueAt(const std::vector<int32_t>& values, size_t i) { return i < values.size() ? values[i] : 0; }

// The cell table and index list of a grid.
template <class Grid>
void writeCells(CBdaeWriter& writer, CBdaeWriter::TRecord<Grid> record, const SGridDescription& grid) {
    // Each cell names a run of the index list by start and length: {0, 2} and {2, 1} split three
    // indices into the first two and the last one. The table is as long as cellEntries; it is not
    // derived from the grid's cell counts.
    auto cells = writer.addTable<ap::SCell>(static_cast<int32_t>(grid.cellEntries.size()));
    for (size_t i = 0; i < grid.cellEntries.size(); ++i) {
        writer.set(cells[static_cast<int32_t>(i)], ap::SCell::first, grid.cellEntries[i].first);
        writer.set(cells[static_cast<int32_t>(i)], ap::SCell::count, grid.cellEntries[i].second);
    }
    writer.set(record, Grid::cells, cells);
    // All cells share this one list. The stored count is the real number of indices, even where
    // the writer pads the bytes to a whole word.
    auto indices = writer.addTable<ap::SIndex16>(static_cast<int32_t>(grid.indices.size()));
    for (size_t i = 0; i < grid.indices.size(); ++i) {
        writer.set(indices[static_cast<int32_t>(i)], ap::SIndex16::value, grid.indices[i]);
    }
    writer.set(record, Grid::indices, indices);
}

} // namespace

// The record must already have its place, since only its fields are filled here; the tables are
// appended to the main data. The third component of cells, minimum and maximum is not written.
void writeGrid2D(CBdaeWriter& writer, CBdaeWriter::TRecord<ap::SBarycentricGrid2D> record,
                 const SGridDescription& grid) {
    using R = ap::SBarycentricGrid2D;
    writer.set(record, R::cellsX, grid.cells[0]);
    writer.set(record, R::cellsY, grid.cells[1]);
    writer.set(record, R::minimum, {grid.minimum[0], grid.minimum[1]});
    writer.set(record, R::maximum, {grid.maximum[0], grid.maximum[1]});
    auto surfaces = writer.addTable<ap::SSurface>(static_cast<int32_t>(grid.elements.size()));
    for (size_t i = 0; i < grid.elements.size(); ++i) {
        const auto surface = surfaces[static_cast<int32_t>(i)];
        writer.set(surface, ap::SSurface::clipsIndex, grid.elements[i].clipsIndex);
        writer.set(surface, ap::SSurface::weightsIndex, grid.elements[i].weightsIndex);
        // Nine floats, three for each of the groups k, a and b; missing ones become 0.
        writer.set(surface, ap::SSurface::coefficients, firstFloats<9>(grid.elements[i].coefficients));
    }
    writer.set(record, R::surfaces, surfaces);
    writeCells(writer, record, grid);
    // Has to follow the setting of R::surfaces, which writes the table's real length as the count.
    // With two surfaces and a stated count of 100, the file holds two rows but says 100.
    if (grid.statedElementCount) {
        writer.set(record, R::surfaceCount, *grid.statedElementCount);
    }
}

// The counterpart of writeGrid2D with a third cell count, full three-component bounds and volumes
// in place of surfaces.
void writeGrid3D(CBdaeWriter& writer, CBdaeWriter::TRecord<ap::SBarycentricGrid3D> record,
                 const SGridDescription& grid) {
    using R = ap::SBarycentricGrid3D;
    writer.set(record, R::cellsX, grid.cells[0]);
    writer.set(record, R::cellsY, grid.cells[1]);
    writer.set(record, R::cellsZ, grid.cells[2]);
    writer.set(record, R::minimum, grid.minimum);
    writer.set(record, R::maximum, grid.maximum);
    auto volumes = writer.addTable<ap::SVolume>(static_cast<int32_t>(grid.elements.size()));
    for (size_t i = 0; i < grid.elements.size(); ++i) {
        const auto volume = volumes[static_cast<int32_t>(i)];
        writer.set(volume, ap::SVolume::clipsIndex, grid.elements[i].clipsIndex);
        writer.set(volume, ap::SVolume::weightsIndex, grid.elements[i].weightsIndex);
        // Sixteen floats here, four for each of the groups k, a, b and c.
        writer.set(volume, ap::SVolume::coefficients, firstFloats<16>(grid.elements[i].coefficients));
    }
    writer.set(record, R::volumes, volumes);
    writeCells(writer, record, grid);
    // As in the 2-D grid, this must come after R::volumes is set, or the table's own length would
    // overwrite the stated count.
    if (grid.statedElementCount) {
        writer.set(record, R::volumeCount, *grid.statedElementCount);
    }
}

// The type is stored as given and also selects the data record. For a type other than 0 to 3 no
// branch runs, so the data pointer is never set and gets no relocation entry.
void writeController(CBdaeWriter& writer, CBdaeWriter::TRecord<ap::SController> record,
                     const SControllerDescription& controller) {
    writer.set(record, ap::SController::name, controller.name);
    writer.set(record, ap::SController::type, controller.type);
    // Generic because the data records of types 0, 1 and 2 are different C++ types with their own
    // axes field. The six floats are split in the middle: the default {1, 0, 0, 0, 1, 0} gives u =
    // (1, 0, 0) and v = (0, 1, 0). Type 3 stores no axes.
    auto writeAxes = [&](auto data, auto field) {
        auto axes = writer.add<ap::SAxes>();
        writer.set(axes, ap::SAxes::u, {controller.axes[0], controller.axes[1], controller.axes[2]});
        writer.set(axes, ap::SAxes::v, {controller.axes[3], controller.axes[4], controller.axes[5]});
        writer.set(data, field, axes);
    };
    if (controller.type == 0) {
        using D = ap::SController1DData;
        // The data record is reserved before its tables and so lies ahead of them. The writer
        // works with block positions, not addresses, so the handle stays valid while the tables
        // make the block grow.
        auto data = writer.add<D>();
        writeAxes(data, D::axes);
        auto vertices = writer.addTable<ap::SVertex1D>(static_cast<int32_t>(controller.vertices.size()));
        for (size_t i = 0; i < controller.vertices.size(); ++i) {
            const auto vertex = vertices[static_cast<int32_t>(i)];
            writer.set(vertex, ap::SVertex1D::clipReference, controller.vertices[i].clipReference);
            writer.set(vertex, ap::SVertex1D::position, controller.vertices[i].position);
            writer.set(vertex, ap::SVertex1D::parameter, controller.vertices[i].parameter);
        }
        writer.set(data, D::vertices, vertices);
        auto segments = writer.addTable<ap::SSegment1D>(static_cast<int32_t>(controller.segments.size()));
        for (size_t i = 0; i < controller.segments.size(); ++i) {
            writer.set(segments[static_cast<int32_t>(i)], ap::SSegment1D::first, controller.segments[i].first);
            writer.set(segments[static_cast<int32_t>(i)], ap::SSegment1D::second, controller.segments[i].second);
        }
        writer.set(data, D::segments, segments);
        // The same field points at a different record type in each branch, so the bare place is
        // passed and the stored type tells a reader which layout follows.
        writer.set(record, ap::SController::data, data.place);
    } else if (controller.type == 1 || controller.type == 2) {
        using D = ap::SController2DData;
        auto data = writer.add<D>();
        writeAxes(data, D::axes);
        auto elements = writer.addTable<ap::SInt3>(static_cast<int32_t>(controller.elements.size()));
        for (size_t i = 0; i < controller.elements.size(); ++i) {
            const auto& e = controller.elements[i];
            writer.set(elements[static_cast<int32_t>(i)], ap::SInt3::i0, valueAt(e, 0));
            writer.set(elements[static_cast<int32_t>(i)], ap::SInt3::i1, valueAt(e, 1));
            writer.set(elements[static_cast<int32_t>(i)], ap::SInt3::i2, valueAt(e, 2));
        }
        writer.set(data, D::surfaces, elements);
        auto vertices = writer.addTable<ap::SFloat3>(static_cast<int32_t>(controller.weightVertices.size()));
        for (size_t i = 0; i < controller.weightVertices.size(); ++i) {
            writer.set(vertices[static_cast<int32_t>(i)], ap::SFloat3::values,
                       firstFloats<3>(controller.weightVertices[i]));
        }
        writer.set(data, D::weightVertices, vertices);
        // Sized by its own list, so it may differ in length from the surfaces table; the two are
        // not matched up here.
        auto weights = writer.addTable<ap::SInt3>(static_cast<int32_t>(controller.elementWeights.size()));
        for (size_t i = 0; i < controller.elementWeights.size(); ++i) {
            const auto& e = controller.elementWeights[i];
            writer.set(weights[static_cast<int32_t>(i)], ap::SInt3::i0, valueAt(e, 0));
            writer.set(weights[static_cast<int32_t>(i)], ap::SInt3::i1, valueAt(e, 1));
            writer.set(weights[static_cast<int32_t>(i)], ap::SInt3::i2, valueAt(e, 2));
        }
        writer.set(data, D::surfaceWeights, weights);
        // The grid is part of the data record, so inlined() gives a place inside it and no pointer
        // is stored. Only the grid's own tables lie elsewhere.
        writeGrid2D(writer, writer.inlined(data, D::grid), controller.grid);
        writer.set(record, ap::SController::data, data.place);
    } else if (controller.type == 3) {
        using D = ap::SController3DData;
        auto data = writer.add<D>();
        // Tetrahedra take four indices per row where the planar case takes three; valueAt fills
        // short rows with 0.
        auto elements = writer.addTable<ap::SInt4>(static_cast<int32_t>(controller.elements.size()));
        for (size_t i = 0; i < controller.elements.size(); ++i) {
            const auto& e = controller.elements[i];
            const auto element = elements[static_cast<int32_t>(i)];
            writer.set(element, ap::SInt4::i0, valueAt(e, 0));
            writer.set(element, ap::SInt4::i1, valueAt(e, 1));
            writer.set(element, ap::SInt4::i2, valueAt(e, 2));
            writer.set(element, ap::SInt4::i3, valueAt(e, 3));
        }
        writer.set(data, D::volumes, elements);
        auto vertices = writer.addTable<ap::SFloat4>(static_cast<int32_t>(controller.weightVertices.size()));
        for (size_t i = 0; i < controller.weightVertices.size(); ++i) {
            writer.set(vertices[static_cast<int32_t>(i)], ap::SFloat4::values,
                       firstFloats<4>(controller.weightVertices[i]));
        }
        writer.set(data, D::weightVertices, vertices);
        auto weights = writer.addTable<ap::SInt4>(static_cast<int32_t>(controller.elementWeights.size()));
        for (size_t i = 0; i < controller.elementWeights.size(); ++i) {
            const auto& e = controller.elementWeights[i];
            const auto element = weights[static_cast<int32_t>(i)];
            writer.set(element, ap::SInt4::i0, valueAt(e, 0));
            writer.set(element, ap::SInt4::i1, valueAt(e, 1));
            writer.set(element, ap::SInt4::i2, valueAt(e, 2));
            writer.set(element, ap::SInt4::i3, valueAt(e, 3));
        }
        writer.set(data, D::volumeWeights, weights);
        writeGrid3D(writer, writer.inlined(data, D::grid), controller.grid);
        writer.set(record, ap::SController::data, data.place);
    }
}

// Call it once per writer: a second call would point the root at the new list, while the records
// of the first stay in the file. With no packages the root still gets a list, whose count is 0.
void writeAnimationPackages(CBdaeWriter& writer, const std::vector<SPackageDescription>& packages) {
    auto list = writer.add<ap::SAnimationPackageList>();
    // Reserved whole before the loop so the package records lie next to each other; everything
    // nested in them is appended behind.
    auto records = writer.addTable<ap::SAnimationPackage>(static_cast<int32_t>(packages.size()));
    for (size_t p = 0; p < packages.size(); ++p) {
        const SPackageDescription& package = packages[p];
        const auto record = records[static_cast<int32_t>(p)];
        writer.set(record, ap::SAnimationPackage::name, package.name);
        auto libraries = writer.addTable<ap::SLibrary>(static_cast<int32_t>(package.libraries.size()));
        for (size_t i = 0; i < package.libraries.size(); ++i) {
            writer.set(libraries[static_cast<int32_t>(i)], ap::SLibrary::name, package.libraries[i].first);
            writer.set(libraries[static_cast<int32_t>(i)], ap::SLibrary::path, package.libraries[i].second);
        }
        writer.set(record, ap::SAnimationPackage::libraries, libraries);
        // Clips are referred to by library name and clip name, not by index. Each name gets its
        // own string record, even when the same library name occurs many times.
        auto references = writer.addTable<ap::SClipReference>(static_cast<int32_t>(package.clipReferences.size()));
        for (size_t i = 0; i < package.clipReferences.size(); ++i) {
            writer.set(references[static_cast<int32_t>(i)], ap::SClipReference::library,
                       package.clipReferences[i].first);
            writer.set(references[static_cast<int32_t>(i)], ap::SClipReference::clip, package.clipReferences[i].second);
        }
        writer.set(record, ap::SAnimationPackage::clipReferences, references);
        auto controllers = writer.addTable<ap::SController>(static_cast<int32_t>(package.controllers.size()));
        for (size_t i = 0; i < package.controllers.size(); ++i) {
            // Fills a row of the table reserved above, while the controller's data and tables are
            // appended after that table.
            writeController(writer, controllers[static_cast<int32_t>(i)], package.controllers[i]);
        }
        writer.set(record, ap::SAnimationPackage::controllers, controllers);
        // Only the number is stored; no graph records are written.
        writer.set(record, ap::SAnimationPackage::graphCount, package.graphCount);
    }
    writer.set(list, ap::SAnimationPackageList::packages, records);
    writer.set(writer.root(), vantor::collada::SResRoot::animationPackages, list.place);
}

} // namespace tools
