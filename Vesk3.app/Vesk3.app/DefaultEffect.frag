precision mediump float;
#ifdef VERTEX_COLOR
varying lowp vec4 vColor;
#endif
#ifdef MATERIAL_COLOR
uniform lowp vec4 DiffuseColor;
#endif
#if defined(TEXTURED) || defined(LERP)
varying mediump vec2 vTexCoord0;
#endif
#ifdef TEXTURED
uniform sampler2D Texture0;
#endif
#ifdef SPLIT_ALPHA
uniform sampler2D Texture0_alpha;
uniform lowp vec4 Texture0_alphachannelmask;
#endif
#ifdef MULTI_TEXTURE
varying mediump vec2 vTexCoord1;
uniform sampler2D Texture1;
#endif
#ifdef CUBE_MAP
varying mediump vec3 vDirection;
uniform samplerCube Texture0;
#endif
#ifdef LERP
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform float LerpFactor;
#endif
#ifdef FORCE_COMMIT
uniform sampler2D Texture2D;
uniform samplerCube TextureCube;
#endif
void main(void)
{
    vec4 color = vec4(1.0);
#ifdef VERTEX_COLOR
    color *= vColor;
#endif
#if defined(TEXTURED) && defined(COLOR_ALPHA)
    color.rgb *= texture2D(Texture0, vTexCoord0).rgb;
#elif defined(TEXTURED) && defined(SPLIT_ALPHA)
    color.rgb *= texture2D(Texture0, vTexCoord0).rgb;
    color.a *= dot(texture2D(Texture0_alpha, vTexCoord0), Texture0_alphachannelmask);
#elif defined(TEXTURED)
    color *= texture2D(Texture0, vTexCoord0);
#endif
#ifdef MULTI_TEXTURE
    color *= texture2D(Texture1, vTexCoord1);
#endif
#ifdef CUBE_MAP
    color *= textureCube(Texture0, vDirection);
#endif
#ifdef LERP
    color *= mix(texture2D(Texture0, vTexCoord0), texture2D(Texture1, vTexCoord0), LerpFactor);
#endif
#ifdef MATERIAL_COLOR
    color *= DiffuseColor;
#endif
#ifdef FORCE_COMMIT
    color = texture2D(Texture2D, vec2(0.5)) + textureCube(TextureCube, vec3(1.0, 0.0, 0.0));
#endif
    gl_FragColor = color;
}
