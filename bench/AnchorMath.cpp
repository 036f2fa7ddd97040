/*
 * Supplies the transforms and shader programs that the headless drawings are built from. The small
 * vector functions carry LookAt and RimFactor, and Multiply chains finished matrices, the one
 * applied last standing on the left. BuildProgram sends both sources through CompileShader and
 * then links them. Nothing is kept between calls, but the GL functions need a current context, and
 * they report failure through a 0 or false that the caller has to check.
 */
#include "AnchorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vesk::bench {

// The product applies b first and then a, so a projection stands to the left of a view.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            product[column * 4 + row] = sum;
        }
    }
    return product;
}

Vector Subtract(const Vector& a, const Vector& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vector Cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float Dot(const Vector& a, const Vector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The length is the divisor, so v must not be the zero vector.
Vector Normalize(const Vector& v) {
    const float length = std::sqrt(Dot(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

// The field of view is the vertical angle in radians. With zNear 1 and zFar 3, m[10] is -2 and
// m[14] is -3: a point at z = -1 gets depth -1 / 1 = -1, one at z = -3 gets 3 / 3 = 1.
Matrix Perspective(float fieldOfView, float aspect, float zNear, float zFar) {
    const float f = 1.0f / std::tan(fieldOfView / 2.0f);
    Matrix m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = -(zFar + zNear) / (zFar - zNear);
    m[11] = -1.0f;
    m[14] = -2.0f * zFar * zNear / (zFar - zNear);
    return m;
}

// Takes a direction, not a target point, and up must not be parallel to it, or the cross product
// has no length. u needs no normalizing, since s and f are perpendicular unit vectors.
Matrix LookAt(const Vector& eye, const Vector& direction, const Vector& up) {
    const Vector f = Normalize(direction);
    const Vector s = Normalize(Cross(f, up));
    const Vector u = Cross(s, f);
    Matrix m{};
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = s[i];
        m[i * 4 + 1] = u[i];
        m[i * 4 + 2] = -f[i];
    }
    // The dot products move the eye to the origin of the turned axes.
    m[12] = -Dot(s, eye);
    m[13] = -Dot(u, eye);
    m[14] = Dot(f, eye);
    m[15] = 1.0f;
    return m;
}

Matrix QuarterTurn() {
    Matrix m{};
    m[1] = -1.0f;
    m[4] = 1.0f;
    m[10] = 1.0f;
    m[15] = 1.0f;
    return m;
}

Matrix Translation(const Vector& position) {
    Matrix m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    m[12] = position[0];
    m[13] = position[1];
    m[14] = position[2];
    return m;
}

// Distances outside the bounds are clamped, so the result stays in 0 to 1: a centre 17.1054 away,
// halfway between them, gives 0.5.
float RimFactor(const Vector& eye, const Vector& centre) {
    const Vector toCentre = Subtract(centre, eye);
    const float distance = std::clamp(std::sqrt(Dot(toCentre, toCentre)), kRimNear, kRimFar);
    return (distance - kRimNear) / (kRimFar - kRimNear);
}

GLuint CompileShader(GLenum kind, const std::string& text, const char* what) {
    const GLuint shader = glCreateShader(kind);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "the %s shader does not compile: %s\n", what, log);
        return 0;
    }
    return shader;
}

GLuint BuildProgram(const std::string& defines, const std::string& vertexText, const std::string& fragmentText,
                    std::initializer_list<const char*> attributes, const char* what) {
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, defines + vertexText, what);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, defines + fragmentText, what);
    // Checked after both compiles, so one run reports the errors of both shaders.
    if (vertex == 0 || fragment == 0) {
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    GLuint location = 0;
    for (const char* attribute : attributes) {
        // Locations count up from 0 in list order. They take effect at the next link, so binding
        // must come before glLinkProgram.
        glBindAttribLocation(program, location++, attribute);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked == GL_TRUE ? program : 0;
}

bool HasExtension(const char* name) {
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Without a current context glGetString returns null, which counts as not having the
    // extension.
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}

} // namespace vesk::bench
