#version 120

// The blurred occlusion laid over the picture.
uniform sampler2D AOMap;
uniform sampler2D ScreenRenderMap;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float ao = texture2D(AOMap, uv).r;
    vec4 c = texture2D(ScreenRenderMap, uv);
    gl_FragColor = vec4(c.rgb * ao, c.a);
}
