#version 120

// Source of the light rays: only what lies at the far distance (the sky)
// passes, everything nearer is black.
uniform sampler2D dtexture;
uniform sampler2D depth;
uniform vec2 dist;
uniform float alpha;
void main()
{
    vec2 uv = gl_TexCoord[0].st;
    float d = texture2D(depth, uv).r;
    float z = dist.x * dist.y / (dist.y - d * (dist.y - dist.x));
    float sky = smoothstep(dist.y * 0.5, dist.y * 0.9, z);
    vec4 c = texture2D(dtexture, uv);
    gl_FragColor = vec4(c.rgb * sky, alpha);
}
