attribute highp vec4 Vertex;
attribute mediump vec2 TexCoord0;
attribute mediump vec2 TexCoord1;
uniform highp mat4 WorldViewProjectionMatrix;
varying mediump vec2 vTexCoord0;
varying mediump vec2 vTexCoord1;
void main(void)
{
    gl_Position = WorldViewProjectionMatrix * Vertex;
    vTexCoord0 = TexCoord0;
    vTexCoord1 = TexCoord1;
}
